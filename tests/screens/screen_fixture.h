#pragma once
// Shared set-up of the screen tests: a private settings folder, a navigation
// history hosted in a top-level window, and reading the message bar.

#include "server_process.h"
#include "session/global.h"
#include "root/navigator.h"
#include "root/session_switch.h"
#include "ui/message_bar.h"

#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace screen_test {

// Before anything touches the saved settings: never the user's real folder.
inline void isolateSettings()
{
    QStandardPaths::setTestModeEnabled(true);
}

// A session of a signed-in user (no sign-in screen involved). When a test
// server runs at global::serverUrl and knows the company's owner, the session
// carries a new token of theirs, so that the shell's data calls are answered.
inline void signInAs(const QString &name, const QString &company, const QString &dataId, int userType,
                     const QString &email = QStringLiteral("owner@agency.example"))
{
    global::sessionToken = crewmark_test::sessionTokenFor(global::serverUrl, dataId);
    global::userName = name;
    global::userCompany = company;
    global::dataId = dataId;
    global::userType = userType;
    global::userEmail = email;
}

// A window holding a navigation history with `first` as its only screen, which
// switches to the shell on sign-in and to the login screen on sign-out as the root does.
inline std::unique_ptr<Navigator> host(QWidget *first, QSize size = {1280, 720})
{
    auto nav = std::make_unique<Navigator>();
    new SessionSwitch(nav.get());
    nav->resize(size);
    nav->push(first);
    nav->show();
    if (!QTest::qWaitForWindowExposed(nav.get()))
        qWarning("window not exposed");
    return nav;
}

// The text of the message bar showing in `anyWidget`'s window, or empty.
inline QString messageText(const QWidget *anyWidget)
{
    const MessageBar *bar = MessageBar::current(anyWidget);
    return bar ? bar->text() : QString();
}

constexpr int kRequestWaitMs = 60000;

} // namespace screen_test
