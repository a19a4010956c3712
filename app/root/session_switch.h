#pragma once
// Switches a navigation history between the signed-out screens and the main
// shell. The screens only say what happened: the login and registration screens
// emit signedIn(), the shell emits signedOut(). This replaces the whole history
// (no way back) with the main shell or the login screen, so no screen ever makes
// the screen on the other side of signing in. When the back end ends the
// session (global::sessionNotifier), the login screen comes with the message
// "Your session has ended. Please sign in again.".
//
//   auto *nav = new Navigator(this);
//   new SessionSwitch(nav);        // before the first screen is pushed
//   nav->push(new LoginScreen());

#include <QObject>

class Navigator;
class QWidget;

class SessionSwitch : public QObject {
    Q_OBJECT
public:
    explicit SessionSwitch(Navigator *navigator);

    void showSignedIn();
    void showSignedOut();
    void showSessionEnded();

private:
    void watch(QWidget *screen);

    Navigator *m_navigator;
};
