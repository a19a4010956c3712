/*
 * Builds the root widget in a fixed order: the theme, the navigator with its session switch, then
 * the first screen chosen from the stored session. Later theme changes arrive through the notifier
 * and are applied behind a cross-fade.
 */
#include "root/varnel_labour_app.h"

#include "session/global.h"
#include "root/navigator.h"
#include "root/session_switch.h"
#include "root/theme_cross_fade.h"
#include "screens/signin/login_screen.h"
#include "screens/shell/main_shell.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QVBoxLayout>

VarnelLabourApp::VarnelLabourApp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VarnelLabourApp"));
    applyCurrentTheme();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(this);
    // Made before the first push, so the switch is already listening when that screen reaches the
    // top. The navigator is its parent and deletes it.
    new SessionSwitch(m_navigator);
    layout->addWidget(m_navigator);
    m_navigator->push(createFirstScreen());

    connect(&global::themeNotifier, &global::ThemeNotifier::changed, this, &VarnelLabourApp::onThemeChanged);
}

bool VarnelLabourApp::isSignedIn()
{
    return !global::userEmail.isEmpty() && !global::dataId.isEmpty();
}

QWidget *VarnelLabourApp::createFirstScreen()
{
    if (isSignedIn())
        return new MainShell();
    return new LoginScreen();
}

void VarnelLabourApp::applyCurrentTheme()
{
    const VisualTheme &theme = AppTheme::current();
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    qApp->setStyleSheet(theme.styleSheet);
}

void VarnelLabourApp::onThemeChanged()
{
    // Fades the top-level window, which may be larger than this widget.
    ThemeCrossFade::run(window(), themeFadeMs, &VarnelLabourApp::applyCurrentTheme);
}
