#pragma once
// Shared set-up of the module screen tests: a real crewmark-server with one
// registered company, a session pointed at it, a window to host a screen, and
// lookups of what a screen shows.

#include "session/global.h"
#include "server_process.h"
#include "ui/form_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace modules_test {

constexpr int kWaitMs = 60000;

// A fixed "now" for the visa days: 10:00 local time; a visa date N calendar
// days ahead has N days left, whatever the time of day.
inline QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 6, 1), QTime(10, 0));
}
inline QString daysAhead(int n)
{
    return fixedNow().date().addDays(n).toString(Qt::ISODate);
}

// A signed-in session of the company on the running test server at serverUrl:
// its data id and the token of its owner's session (the demo owner's for
// "cmdemo_" on a server started with --demo).
inline void useSession(const QString &serverUrl, const QString &dataId)
{
    QStandardPaths::setTestModeEnabled(true);
    global::serverUrl = serverUrl;
    global::dataId = dataId;
    global::sessionToken = crewmark_test::sessionTokenFor(serverUrl, dataId);
    global::currencyCode = QStringLiteral("OMR");
    global::userCompany = QStringLiteral("Test Agency LLC");
}

// A shown top-level window holding `screen`.
inline std::unique_ptr<QWidget> host(QWidget *screen, QSize size = {1280, 720})
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("window not exposed");
    return window;
}

template <class T>
T *field(QWidget *dialog, const QString &label)
{
    for (T *w : dialog->findChildren<T *>()) {
        if (w->accessibleName() == label)
            return w;
    }
    return nullptr;
}

inline QPushButton *button(QWidget *parent, const QString &text)
{
    for (QPushButton *b : parent->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

inline void choose(QComboBox *box, const QString &value)
{
    box->setCurrentIndex(box->findData(value));
}

inline QStringList labelTexts(QWidget *parent, const QString &objectName)
{
    QStringList out;
    for (QLabel *l : parent->findChildren<QLabel *>(objectName))
        out.append(l->text());
    return out;
}

} // namespace modules_test
