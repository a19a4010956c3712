#include "ui/startup_fonts.h"

#include "ui/icon_font.h"

#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QThreadPool>

#include <atomic>

int StartupFonts::addShippedFonts(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    int added = 0;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                                             QDir::Name)) {
        if (QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0)
            ++added;
        else
            qWarning().noquote() << QStringLiteral("The font %1 could not be loaded.").arg(dir.filePath(name));
    }
    return added;
}

void StartupFonts::prepareInBackground(const QString &shippedFonts)
{
    static std::atomic_bool started = false;
    if (started.exchange(true))
        return;
    QThreadPool::globalInstance()->start([shippedFonts] {
        // The calls are thread-safe: the font database guards itself, and the
        // icon font is registered once behind a function-local static.
        addShippedFonts(shippedFonts);
        QFontDatabase::families();
        IconFont::family();
    });
}
