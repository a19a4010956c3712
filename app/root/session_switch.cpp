/*
 * Listens to the screen on top of the history and replaces the whole history when that screen
 * reports signing in or out. watch() hooks the screen's signal according to its type as it reaches
 * the top. A session ended by the back end arrives through the global notifier instead, whichever
 * screen is showing.
 */
#include "root/session_switch.h"

#include "root/navigator.h"
#include "screens/shell/main_shell.h"
#include "screens/signin/login_screen.h"
#include "screens/signin/registration_screen.h"
#include "session/global.h"
#include "ui/message_bar.h"

SessionSwitch::SessionSwitch(Navigator *navigator) : QObject(navigator), m_navigator(navigator)
{
    connect(navigator, &Navigator::topChanged, this, &SessionSwitch::watch);
    // A screen pushed before this object existed sends no topChanged here, so it is hooked
    // directly.
    if (navigator->top())
        watch(navigator->top());
    connect(&global::sessionNotifier, &SessionNotifier::ended, this, &SessionSwitch::showSessionEnded);
}

void SessionSwitch::watch(QWidget *screen)
{
    // Unique: a screen comes back to the top after the one above it is popped.
    if (auto *login = qobject_cast<LoginScreen *>(screen))
        connect(login, &LoginScreen::signedIn, this, &SessionSwitch::showSignedIn, Qt::UniqueConnection);
    else if (auto *registration = qobject_cast<RegistrationScreen *>(screen))
        connect(registration, &RegistrationScreen::signedIn, this, &SessionSwitch::showSignedIn, Qt::UniqueConnection);
    else if (auto *shell = qobject_cast<MainShell *>(screen))
        connect(shell, &MainShell::signedOut, this, &SessionSwitch::showSignedOut, Qt::UniqueConnection);
}

void SessionSwitch::showSignedIn()
{
    m_navigator->replaceAll(new MainShell());
}

void SessionSwitch::showSignedOut()
{
    m_navigator->replaceAll(new LoginScreen());
}

void SessionSwitch::showSessionEnded()
{
    auto *login = new LoginScreen();
    m_navigator->replaceAll(login);
    // Comes after the replacement, so the bar is put on the screen that is now showing.
    MessageBar::show(login, SessionNotifier::endedMessage(), MessageBar::Style::Error);
}
