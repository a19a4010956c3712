#pragma once
// The frame a signed-in user works in: the header (company, data id and role,
// theme chip, visa badge, avatar menu), the navigation (side list when the shell
// is 1000 or more wide, bottom bar of five entries otherwise) and one module
// screen at a time, made afresh on every selection.

#include "screens/shell/module_id.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QFrame>

class ChangePasswordDialog;
class ElidedLabel;
class NavigationButton;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ThemeChip;

class MainShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 1000;
    static constexpr int kSideListWidth = 230;

    explicit MainShell(QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    ModuleId selectedModule() const { return ModuleId(m_selectedIndex); }
    bool isWideLayout() const { return m_wide; }
    QWidget *currentModuleScreen() const { return m_screen; }
    // The bottom bar entry highlighted: the one of the module shown, else 0 ("Home").
    int bottomBarHighlight() const;

    QList<NavigationButton *> sideListButtons() const { return m_sideButtons; }
    QList<NavigationButton *> bottomBarButtons() const { return m_bottomButtons; }
    QWidget *sideList() const { return m_sidePanel; }
    QWidget *bottomBar() const { return m_bottomBar; }
    ThemeChip *themeChip() const { return m_themeChip; }
    QPushButton *visaBadge() const { return m_visaBadge; }
    QToolButton *avatar() const { return m_avatar; }
    QMenu *avatarMenu() const { return m_menu; }
    QString titleText() const;
    QString subtitleText() const;

    void _onSelect(int index);
    void select(ModuleId id);
    QCoro::Task<> _handleLogout();
    void _showThemeSelectorDialog();
    // The signed-in user's own password (every user, owner or manager).
    ChangePasswordDialog *_showChangePasswordDialog();
    // The avatar menu's choice: "logout", "settings", "theme" or "password";
    // anything else does nothing.
    void _onMenuChoice(const QString &value);

signals:
    // The session was cleared: the root shows the login screen. A module screen
    // that signs out declares the same signal; the shell passes it on.
    void signedOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QFrame *buildSideList();
    QFrame *buildBottomBar();
    void buildAvatarMenu();
    void refreshHeader();
    void refreshNavigation();
    void applyLayout();
    void showModuleScreen(QWidget *screen);

    int m_selectedIndex = 0;
    bool m_wide = true;
    QPointer<QWidget> m_screen;

    ElidedLabel *m_title = nullptr;
    ElidedLabel *m_subtitle = nullptr;
    ThemeChip *m_themeChip = nullptr;
    QPushButton *m_visaBadge = nullptr;
    QToolButton *m_avatar = nullptr;
    QMenu *m_menu = nullptr;
    QLabel *m_menuName = nullptr;
    QAction *m_menuUser = nullptr;

    QFrame *m_sidePanel = nullptr;
    QFrame *m_bottomBar = nullptr;
    QList<NavigationButton *> m_sideButtons;
    QList<NavigationButton *> m_bottomButtons;
    QWidget *m_moduleArea = nullptr;
    QVBoxLayout *m_moduleLayout = nullptr;
};
