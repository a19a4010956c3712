#pragma once
// The root of the screen tree: the application frame around the navigation
// history. It styles the application with the theme of global::themeNotifier and
// opens the first screen: the main shell when a user is signed in (both
// global::userEmail and global::dataId non-empty), else the login screen; from
// then on it switches between the two on sign-in and sign-out (SessionSwitch). A later
// theme change restyles the screen that is showing in place, with a 200 ms
// cross-fade; the navigation history and every screen's state stay.

#include <QWidget>

class Navigator;

class VarnelLabourApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int themeFadeMs = 200;

    explicit VarnelLabourApp(QWidget *parent = nullptr);

    Navigator *navigator() const { return m_navigator; }

    // The first-screen rule, read from the session store.
    static bool isSignedIn();
    // A new first screen for the current session: MainShell or LoginScreen.
    static QWidget *createFirstScreen();

    // Styles the whole application with the theme of the current index.
    static void applyCurrentTheme();

private:
    void onThemeChanged();

    Navigator *m_navigator = nullptr;
};
