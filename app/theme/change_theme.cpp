/*
 * Passes the index to the shared notifier, then writes it to the preferences; nothing here awaits,
 * so both steps finish before the caller gets the task.
 */
#include "theme/app_theme.h"

#include "session/preferences_store.h"
#include "session/global.h"

#include <QDebug>

QCoro::Task<> changeTheme(int index)
{
    // Listeners restyle now, before anything is stored.
    global::themeNotifier.setValue(index);

    PreferencesStore store;
    QString error;
    if (!store.open(&error) || !store.writeInt(QStringLiteral("theme_index"), index, &error))
        qDebug().noquote() << QStringLiteral("Error saving theme preference: ") + error;
    co_return;
}
