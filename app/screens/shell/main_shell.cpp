/*
 * Builds the signed-in frame and switches the module screen inside it. Side list, bottom bar and
 * visa badge go through select() to _onSelect(), which replaces the screen and then refreshes
 * header and navigation; the avatar menu goes through _onMenuChoice(). m_selectedIndex is the one
 * record of what is shown, and both sets of navigation buttons are marked from it. Both sets exist
 * all the time, and the width decides which is visible. The header texts are read from the session
 * values in global.
 */
#include "screens/shell/main_shell.h"

#include "api/api_service.h"
#include "net/freed_memory.h"
#include "session/global.h"
#include "screens/shell/module_table.h"
#include "theme/app_theme.h"
#include "ui/elided_label.h"
#include "ui/enter_key.h"
#include "ui/icon_font.h"
#include "screens/shell/change_password_dialog.h"
#include "ui/menu_row.h"
#include "ui/navigation_button.h"
#include "ui/theme_chip.h"
#include "ui/theme_selector_dialog.h"
#include "ui/tint.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Type 1 is the owner; every other value, 0 included, reads as "Manager".
QString roleLabel(int userType)
{
    return userType == 1 ? QStringLiteral("Owner / Admin") : QStringLiteral("Manager");
}

// "omar" gives "O"; an empty name gives "V", so the avatar is not left blank.
QString avatarLetter(const QString &userName)
{
    return userName.isEmpty() ? QStringLiteral("V") : userName.left(1).toUpper();
}

// Used by the bottom bar. The side list writes the same colour in its own style sheet, so a change
// of panel colour has to be made in both places.
const QString kPanelStyle = QStringLiteral("background-color: #131F3D;");

} // namespace

// The order matters: showModuleScreen() needs m_moduleLayout, refreshHeader() writes to labels of
// both the header and the avatar menu, and refreshNavigation() and applyLayout() need the side
// list and bottom bar. All of these pointers are null until their build step has run.
MainShell::MainShell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainShell"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(buildSideList());
    m_moduleArea = new QWidget(this);
    m_moduleArea->setObjectName(QStringLiteral("moduleArea"));
    m_moduleLayout = new QVBoxLayout(m_moduleArea);
    m_moduleLayout->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(m_moduleArea, 1);
    outer->addLayout(middle, 1);
    outer->addWidget(buildBottomBar());

    buildAvatarMenu();
    // The Dashboard has index 0, the initial value of m_selectedIndex, so the first
    // refreshNavigation() marks the entry of this screen.
    showModuleScreen(createModuleScreen(ModuleId::Dashboard, m_moduleArea));
    refreshHeader();
    refreshNavigation();
    applyLayout();
}

// Title and subtitle are created empty here and filled by refreshHeader(). Their column has the
// row's only stretch, so it takes the spare width and keeps the chip, badge and avatar at the
// right edge.
QWidget *MainShell::buildHeader()
{
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("shellHeader"));
    header->setProperty("themeRole", QStringLiteral("header"));
    header->setFixedHeight(64);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);

    auto *badge = new QLabel(IconFont::glyph(QStringLiteral("groups")), header);
    badge->setFont(IconFont::font(22));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(38, 38);
    badge->setStyleSheet(QStringLiteral("QLabel { color: white; border-radius: 10px; border: none;"
                                        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #FF7043, stop:1 #FF5722); }"));
    row->addWidget(badge);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    m_title = new ElidedLabel(header);
    m_title->setObjectName(QStringLiteral("shellTitle"));
    m_title->setProperty("themeRole", QStringLiteral("headerTitle"));
    m_subtitle = new ElidedLabel(header);
    m_subtitle->setObjectName(QStringLiteral("shellSubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 11px; background: transparent; border: none;"));
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    m_themeChip = new ThemeChip(header);
    connect(m_themeChip, &QAbstractButton::clicked, this, &MainShell::_showThemeSelectorDialog);
    row->addWidget(m_themeChip);

    const QColor amber = AppTheme::warning();
    m_visaBadge = new QPushButton(QStringLiteral("2 Visas Expiring Soon"), header);
    m_visaBadge->setObjectName(QStringLiteral("visaBadge"));
    m_visaBadge->setIcon(IconFont::icon(QStringLiteral("warning_amber"), amber));
    m_visaBadge->setIconSize(QSize(16, 16));
    m_visaBadge->setCursor(Qt::PointingHandCursor);
    m_visaBadge->setFixedHeight(30);
    // The focus border is one pixel thicker and the side padding one pixel smaller: 2 + 11 equals
    // the usual 1 + 12, so the text does not shift when the badge gains focus.
    m_visaBadge->setStyleSheet(QStringLiteral("QPushButton { color: %1; background-color: %2; border: 1px solid %3;"
                                              " border-radius: 14px; padding: 0px 12px; font-size: 12px; font-weight: 600; }"
                                              "QPushButton:hover { background-color: %4; }"
                                              "QPushButton:focus { border: 2px solid %1; padding: 0px 11px; }")
                                   .arg(amber.name(), withOpacity(amber, 0.12).name(QColor::HexArgb),
                                        withOpacity(amber, 0.30).name(QColor::HexArgb),
                                        withOpacity(amber, 0.20).name(QColor::HexArgb)));
    EnterKey::activates(m_visaBadge);
    connect(m_visaBadge, &QPushButton::clicked, this, [this] { select(ModuleId::VisaRadar); });
    row->addWidget(m_visaBadge);

    m_avatar = new QToolButton(header);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setFixedSize(36, 36);
    m_avatar->setCursor(Qt::PointingHandCursor);
    m_avatar->setStyleSheet(QStringLiteral("QToolButton { color: white; font-weight: bold; font-size: 15px; border-radius: 18px;"
                                           " border: none; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                           " stop:0 #FF7043, stop:1 #FF5722); }"
                                           "QToolButton:focus { border: 2px solid white; }"
                                           "QToolButton::menu-indicator { image: none; width: 0; }"));
    m_avatar->setFocusPolicy(Qt::StrongFocus);
    EnterKey::activates(m_avatar);
    // Aligns the right edges of menu and avatar, with the menu 6 pixels below. With a menu 200
    // wide and the avatar 36, x is 36 - 200 = -164 from the avatar's left edge. The size hint is
    // read at each click because refreshHeader() can change the menu's width.
    connect(m_avatar, &QToolButton::clicked, this, [this] {
        m_menu->popup(m_avatar->mapToGlobal(QPoint(m_avatar->width() - m_menu->sizeHint().width(), m_avatar->height() + 6)));
    });
    row->addWidget(m_avatar);
    return header;
}

// Must run before the first refreshHeader(), which fills m_menuName and m_menuUser.
void MainShell::buildAvatarMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("avatarMenu"));

    // The user, shown and never chosen.
    auto *who = new QWidgetAction(m_menu);
    m_menuName = new QLabel(m_menu);
    m_menuName->setObjectName(QStringLiteral("avatarMenuUser"));
    m_menuName->setContentsMargins(16, 10, 16, 8);
    m_menuName->setTextFormat(Qt::RichText);
    who->setDefaultWidget(m_menuName);
    m_menuUser = who;
    who->setEnabled(false);
    m_menu->addAction(who);
    m_menu->addSeparator();

    // No colour of their own: these two follow the theme's text colour, whatever
    // theme is chosen after the shell was built.
    MenuRow::add(m_menu, QStringLiteral("palette"), QStringLiteral("Change Theme"), QColor(), QStringLiteral("theme"));
    MenuRow::add(m_menu, QStringLiteral("settings"), QStringLiteral("Agency Settings"), QColor(), QStringLiteral("settings"));
    MenuRow::add(m_menu, QStringLiteral("lock"), QStringLiteral("Change Password"), QColor(), QStringLiteral("password"));
    MenuRow::add(m_menu, QStringLiteral("logout"), QStringLiteral("Sign Out"), AppTheme::critical(), QStringLiteral("logout"));
    // One connection serves the whole menu: the string stored as the action's data selects the
    // branch in _onMenuChoice(), so a new row needs a matching branch there.
    connect(m_menu, &QMenu::triggered, this, [this](QAction *action) { _onMenuChoice(action->data().toString()); });
}

// Makes one button per table entry in table order, so m_sideButtons[i] belongs to the module with
// index i. refreshNavigation() relies on this when it compares i with m_selectedIndex.
QFrame *MainShell::buildSideList()
{
    m_sidePanel = new QFrame(this);
    m_sidePanel->setObjectName(QStringLiteral("sideList"));
    m_sidePanel->setFixedWidth(kSideListWidth);
    m_sidePanel->setAttribute(Qt::WA_StyledBackground);
    m_sidePanel->setStyleSheet(QStringLiteral("#sideList { background-color: #131F3D; border: none;"
                                              " border-right: 1px solid #1E325C; }"));
    auto *column = new QVBoxLayout(m_sidePanel);
    column->setContentsMargins(0, 12, 1, 12);
    column->setSpacing(2);
    for (const ModuleEntry &entry : moduleTable()) {
        auto *button = new NavigationButton(entry.item(), NavigationButton::Shape::SideRow, m_sidePanel);
        // Captured by value below, since this local ends with the loop pass, long before a click.
        const ModuleId id = entry.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { select(id); });
        column->addWidget(button);
        m_sideButtons.append(button);
    }
    column->addStretch(1);
    return m_sidePanel;
}

// Positions in m_bottomButtons follow bottomBarModules(), not the module index: Accounting is
// module 8 but button 4. Marking therefore goes through bottomBarHighlight().
QFrame *MainShell::buildBottomBar()
{
    m_bottomBar = new QFrame(this);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    m_bottomBar->setAttribute(Qt::WA_StyledBackground);
    m_bottomBar->setStyleSheet(QStringLiteral("#bottomBar { ") + kPanelStyle + QStringLiteral(" border: none;"
                                                                                            " border-top: 1px solid #1E325C; }"));
    auto *row = new QHBoxLayout(m_bottomBar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(0);
    for (const ModuleId id : bottomBarModules()) {
        auto *button = new NavigationButton(moduleEntry(id).tabItem(), NavigationButton::Shape::BottomTab, m_bottomBar);
        connect(button, &QAbstractButton::clicked, this, [this, id] { select(id); });
        row->addWidget(button);
        m_bottomButtons.append(button);
    }
    return m_bottomBar;
}

QString MainShell::titleText() const
{
    return m_title->text();
}

QString MainShell::subtitleText() const
{
    return m_subtitle->text();
}

int MainShell::bottomBarHighlight() const
{
    // indexOf() gives -1 for a module without a bar entry. Timesheets gives 3, while Clients gives
    // -1 and so highlights entry 0.
    const int entry = bottomBarModules().indexOf(selectedModule());
    return entry < 0 ? 0 : entry;
}

// Copies the session values into the labels. It runs at construction, on every show and after a
// module switch; a value that changes in between appears at the next of these calls.
void MainShell::refreshHeader()
{
    m_title->setText(global::userCompany.isEmpty() ? QStringLiteral("Varnel Crewmark") : global::userCompany);
    m_subtitle->setText(QStringLiteral("Company ID: ") + global::dataId + QStringLiteral(" • Role: ")
                        + roleLabel(global::userType));
    m_avatar->setText(avatarLetter(global::userName));
    m_avatar->setToolTip(global::userName.isEmpty() ? global::userEmail : global::userName);
    // The label is rich text, so name and e-mail are escaped, or a "<" in them would be read as
    // markup. Passing both to a single arg() call also keeps a "%2" inside the name from being
    // replaced by the e-mail.
    m_menuName->setText(QStringLiteral("<div style='font-weight:bold; font-size:14px;'>%1</div>"
                                       "<div style='font-size:11px; color:#94A3B8;'>%2</div>")
                            .arg(global::userName.toHtmlEscaped(), global::userEmail.toHtmlEscaped()));
    // Has to follow setText(), because the size hint is that of the new text.
    m_menuName->setMinimumWidth(m_menuName->sizeHint().width());
    m_menuUser->setText(global::userName); // the menu measures its entries again
}

// Marks one button in each list, including the list that is hidden, so the right entry is already
// marked when a resize swaps them.
void MainShell::refreshNavigation()
{
    for (int i = 0; i < m_sideButtons.size(); ++i)
        m_sideButtons[i]->setMarked(i == m_selectedIndex);
    for (int i = 0; i < m_bottomButtons.size(); ++i)
        m_bottomButtons[i]->setMarked(i == bottomBarHighlight());
}

// Shows exactly one of the two navigations: at a width of 1000 the side list, at 999 the bottom
// bar.
void MainShell::applyLayout()
{
    m_wide = width() >= kWideFrom;
    m_sidePanel->setVisible(m_wide);
    m_bottomBar->setVisible(!m_wide);
}

void MainShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void MainShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshHeader();
    applyLayout();
}

// Swaps the module screen. An index outside the table is ignored and leaves the current screen in
// place.
void MainShell::_onSelect(int index)
{
    if (index < 0 || index >= kModuleCount)
        return;
    // m_screen is a QPointer and turns null if the screen was destroyed elsewhere; choosing the
    // same module then builds it again instead of stopping here.
    if (index == m_selectedIndex && m_screen)
        return; // already shown: nothing changes
    m_selectedIndex = index;
    if (m_screen) {
        // deleteLater() acts only once control is back in the event loop, so the old screen is
        // taken out of the layout and hidden first. Otherwise it would share the area with the new
        // one until then.
        m_moduleLayout->removeWidget(m_screen);
        m_screen->hide();
        // What the screen held (a list of 100,000 workers, thousands of alerts)
        // goes back to the system once the screen is gone.
        connect(m_screen, &QObject::destroyed, this, [] { net::returnFreedMemoryLater(); });
        m_screen->deleteLater(); // the caller may be a slot of the screen that goes
    }
    showModuleScreen(createModuleScreen(ModuleId(index), m_moduleArea));
    // A child added to a window that is already visible has to be shown explicitly. The
    // constructor needs no such call, as the first screen appears together with the shell.
    m_screen->show();
    refreshHeader();
    refreshNavigation();
}

// Takes a plain QWidget, which has no signedOut signal of its own, so the signal is looked up by
// name at run time and connected in the string form. A screen must declare it without arguments to
// be found. The test spares screens without the signal a failed connect and its warning.
void MainShell::showModuleScreen(QWidget *screen)
{
    m_screen = screen;
    m_moduleLayout->addWidget(screen);
    // A module screen that signs out (settings) says so the way the shell does.
    if (screen->metaObject()->indexOfSignal("signedOut()") >= 0)
        connect(screen, SIGNAL(signedOut()), this, SIGNAL(signedOut()));
}

void MainShell::select(ModuleId id)
{
    _onSelect(moduleIndex(id));
}

void MainShell::_onMenuChoice(const QString &value)
{
    if (value == QLatin1String("logout"))
        QCoro::connect(_handleLogout(), this, [] {});
    else if (value == QLatin1String("settings"))
        select(ModuleId::Settings);
    else if (value == QLatin1String("theme"))
        _showThemeSelectorDialog();
    else if (value == QLatin1String("password"))
        _showChangePasswordDialog();
}

// open() returns at once and the dialog lives on as a child of the shell, which also makes the
// shell the place for its success message. After a successful change the dialog deletes itself, so
// the returned pointer must not be kept beyond that.
ChangePasswordDialog *MainShell::_showChangePasswordDialog()
{
    auto *dialog = new ChangePasswordDialog(this);
    dialog->open();
    return dialog;
}

void MainShell::_showThemeSelectorDialog()
{
    (new ThemeSelectorDialog(this))->open();
}

// The result of the logout call is not examined: once it returns, signedOut() is emitted whatever
// the outcome.
QCoro::Task<> MainShell::_handleLogout()
{
    QPointer self(this);
    co_await ApiService::logout();
    // The pointer is tested first, because isVisible() on a destroyed shell would be invalid. A
    // shell that is hidden by now emits nothing.
    if (!self || !isVisible())
        co_return;
    emit signedOut();
}
