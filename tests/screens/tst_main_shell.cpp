/*
 * Drives the signed-in shell in a real navigation window: its wide and narrow layouts, module
 * selection, header, avatar menu, theme dialog and sign-out. Each test starts from a fresh demo
 * session, then builds a shell and hosts it. Side list, bottom bar, visa badge and menu all lead
 * to one selected module index, so tests act on one of them and compare that index, the screen
 * shown and the marks on the buttons. Theme and style sheet are application-wide state, which the
 * tests that change them put back themselves.
 */
#include "screen_fixture.h"
#include "server_process.h"

#include "screens/signin/login_screen.h"
#include "screens/shell/main_shell.h"
#include "screens/shell/module_table.h"
#include "theme/app_theme.h"
#include "ui/elided_label.h"
#include "ui/icon_font.h"
#include "ui/menu_row.h"
#include "ui/module_page.h"
#include "ui/navigation_button.h"
#include "ui/theme_chip.h"
#include "ui/theme_option_row.h"
#include "ui/theme_selector_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>
#include "test_program.h"

using namespace screen_test;

namespace {
// Reads the index from the screen actually displayed, so it can be compared with selectedIndex(),
// which tells only what the shell believes is selected. Gives -1 when no screen is shown.
int shownModule(const MainShell *shell)
{
    return shell->currentModuleScreen() ? shell->currentModuleScreen()->property("moduleIndex").toInt() : -1;
}

// Finds an entry by the value it carries, not by its caption or position, so tests survive a
// reworded or reordered menu. Returns null when no entry has the value.
QAction *menuAction(MainShell *shell, const QString &value)
{
    for (QAction *a : shell->avatarMenu()->actions()) {
        if (a->data().toString() == value)
            return a;
    }
    return nullptr;
}
} // namespace

class TstMainShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layoutFollowsWidth();
    void sideListSelectsEveryModule();
    void bottomBarMapping_data();
    void bottomBarMapping();
    void bottomBarHighlight_data();
    void bottomBarHighlight();
    void visaBadgeAndSettingsInNarrowLayout();
    void freshScreenPerSelectionNoneOnReselection();
    void headerTexts_data();
    void headerTexts();
    void themeChipFollowsNotifier();
    void avatarMenuEntries();
    void avatarMenuFollowsLaterTheme_data();
    void avatarMenuFollowsLaterTheme();
    void enterOnFocusedEntries();
    void longCompanyNameNeverWidensWindow();
    void everyModuleFitsTheNarrowLayout_data();
    void everyModuleFitsTheNarrowLayout();
    void themeSelectorChoosesAndCloses();
    void signOutLeavesNoWayBack();

private:
    // One demo server for the whole run; the shells built by the tests load their data from it.
    std::unique_ptr<ServerProcess> m_server;
};

void TstMainShell::initTestCase()
{
    isolateSettings();
    m_server = std::make_unique<ServerProcess>(QStringList{QStringLiteral("--demo")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
}

// The order matters: signInAs asks the server at global::serverUrl for the session token, so the
// address must be set after the reset and before the sign-in.
void TstMainShell::init()
{
    global::resetSessionToInitial();
    global::serverUrl = m_server->baseUrl();
    signInAs(QStringLiteral("Demo Owner"), QStringLiteral("Varnel Demo Agency"), QStringLiteral("cmdemo_"), 1,
             QStringLiteral("demo@varnel-crewmark.om"));
}

void TstMainShell::cleanup()
{
    global::resetSessionToInitial();
}

// A width of 1000 is the narrowest wide layout and 999 the widest narrow one, so the window moves
// by a single pixel across the boundary and back.
void TstMainShell::layoutFollowsWidth()
{
    auto *shell = new MainShell;
    auto nav = host(shell, {1000, 720});
    QVERIFY(shell->isWideLayout());
    QVERIFY(shell->sideList()->isVisible());
    QVERIFY(!shell->bottomBar()->isVisible());
    QCOMPARE(shell->sideList()->width(), MainShell::kSideListWidth);

    // Module 6 (Invoices) has no entry in the bottom bar. It shows that the narrow layout keeps
    // the real selection and does not fall back to a module the bar can display.
    shell->_onSelect(6);
    nav->resize(999, 720);
    QTRY_VERIFY(!shell->isWideLayout());
    QVERIFY(!shell->sideList()->isVisible());
    QVERIFY(shell->bottomBar()->isVisible());
    QCOMPARE(shell->selectedIndex(), 6); // the selection survives the switch

    nav->resize(1000, 720);
    QTRY_VERIFY(shell->isWideLayout());
    QCOMPARE(shell->selectedIndex(), 6);
}

void TstMainShell::sideListSelectsEveryModule()
{
    auto *shell = new MainShell;
    auto nav = host(shell);
    const QStringList labels = {"Dashboard", "CRM & Sales", "Workforce", "Clients", "Deployments", "Timesheets",
                                "Invoices", "WPS Payroll", "Accounting", "Visa Radar", "Settings"};
    QCOMPARE(shell->sideListButtons().size(), labels.size());
    QCOMPARE(shownModule(shell), 0);
    // Runs from the last module to the first because the shell starts on module 0: this way every
    // click changes the selection, including the final one back to the Dashboard.
    for (int i = labels.size() - 1; i >= 0; --i) {
        NavigationButton *row = shell->sideListButtons().at(i);
        QCOMPARE(row->item().label, labels.at(i));
        // Each icon name must resolve to a code point, or the row would have no icon to draw.
        QVERIFY(IconFont::codepoint(row->item().icon) != 0);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(shell->selectedIndex(), i);
        QCOMPARE(shownModule(shell), i);
        // Exactly one row may be marked, so the rows left behind by earlier clicks are checked
        // too.
        for (int j = 0; j < labels.size(); ++j)
            QCOMPARE(shell->sideListButtons().at(j)->isMarked(), j == i);
    }
}

// The last column is an index into all eleven modules, not into the bar. The two differ from the
// second entry on: entry 1 is module 2, entry 4 is module 8.
void TstMainShell::bottomBarMapping_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("module");
    QTest::newRow("Home shows Dashboard") << 0 << "Home" << "dashboard" << 0;
    QTest::newRow("Workers shows Workforce") << 1 << "Workers" << "badge" << 2;
    QTest::newRow("Deploy shows Deployments") << 2 << "Deploy" << "assignment_turned_in" << 4;
    QTest::newRow("Hours shows Timesheets") << 3 << "Hours" << "access_time" << 5;
    QTest::newRow("Accounts shows Accounting") << 4 << "Accounts" << "account_balance_wallet" << 8;
}

// The bar uses shorter captions of its own, so label and icon are checked per entry along with the
// module it opens.
void TstMainShell::bottomBarMapping()
{
    QFETCH(int, entry);
    QFETCH(QString, label);
    QFETCH(QString, icon);
    QFETCH(int, module);
    auto *shell = new MainShell;
    auto nav = host(shell, {999, 720});
    QCOMPARE(shell->bottomBarButtons().size(), 5);
    shell->_onSelect(3); // Clients: on no entry of the bar, so every entry has something to change
    NavigationButton *button = shell->bottomBarButtons().at(entry);
    QCOMPARE(button->item().label, label);
    QCOMPARE(button->item().icon, icon);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(shell->selectedIndex(), module);
    QCOMPARE(shownModule(shell), module);
    QCOMPARE(shell->currentModuleScreen()->property("moduleIndex").toInt(), module);
    for (int j = 0; j < 5; ++j)
        QCOMPARE(shell->bottomBarButtons().at(j)->isMarked(), j == entry);
}

void TstMainShell::bottomBarHighlight_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("entry");
    // A 0 stands both for Home itself and for modules without an entry: module 8 (Accounting)
    // marks entry 4, while module 6 (Invoices) marks entry 0.
    const QList<int> entryOf = {0, 0, 1, 0, 2, 3, 0, 0, 4, 0, 0}; // module i marks entry entryOf[i]
    for (int i = 0; i < entryOf.size(); ++i)
        QTest::addRow("%s", qPrintable(moduleTable().at(i).label)) << i << entryOf.at(i);
}

// Selects through the shell and not through the bar, as modules without an entry cannot be reached
// by clicking there.
void TstMainShell::bottomBarHighlight()
{
    QFETCH(int, module);
    QFETCH(int, entry);
    auto *shell = new MainShell;
    auto nav = host(shell, {800, 720});
    shell->_onSelect(module);
    QCOMPARE(shell->bottomBarHighlight(), entry);
    for (int j = 0; j < 5; ++j)
        QCOMPARE(shell->bottomBarButtons().at(j)->isMarked(), j == entry);
}

// Visa Radar (9) and Settings (10) have no entry in the bar; in the narrow layout the badge and
// the avatar menu reach them, and the Home entry is marked meanwhile.
void TstMainShell::visaBadgeAndSettingsInNarrowLayout()
{
    auto *shell = new MainShell;
    auto nav = host(shell, {800, 720});
    QCOMPARE(shell->visaBadge()->text(), QStringLiteral("2 Visas Expiring Soon"));
    QTest::mouseClick(shell->visaBadge(), Qt::LeftButton);
    QCOMPARE(shell->selectedIndex(), 9);
    QCOMPARE(shownModule(shell), 9);
    QCOMPARE(shell->bottomBarHighlight(), 0);
    QVERIFY(shell->bottomBarButtons().at(0)->isMarked());

    // Home is already marked at this point, yet the click must still lead from module 9 to module
    // 0: what counts is the selected module, not the mark.
    QTest::mouseClick(shell->bottomBarButtons().at(0), Qt::LeftButton);
    QCOMPARE(shownModule(shell), 0);

    menuAction(shell, QStringLiteral("settings"))->trigger();
    QCOMPARE(shownModule(shell), 10);
    QVERIFY(shell->bottomBarButtons().at(0)->isMarked());
}

// A change of module builds a new screen and deletes the old one; choosing the module already
// shown keeps its screen, and with it whatever the user has open there.
void TstMainShell::freshScreenPerSelectionNoneOnReselection()
{
    auto *shell = new MainShell;
    auto nav = host(shell);
    QPointer<QWidget> first = shell->currentModuleScreen();
    QVERIFY(first);

    shell->_onSelect(0); // already shown
    QCOMPARE(shell->currentModuleScreen(), first.data());
    // Lets the event loop run, so that a deletion merely scheduled by the reselection would take
    // effect and turn the guarded pointer null.
    QTest::qWait(50);
    QVERIFY(first);

    shell->_onSelect(2);
    QPointer<QWidget> workforce = shell->currentModuleScreen();
    QTRY_VERIFY(!first); // the old screen is gone
    shell->_onSelect(0);
    // Only the presence of a screen is asked. Comparing addresses with the first one would prove
    // nothing, since a new widget may be placed where a deleted one was.
    QVERIFY(shell->currentModuleScreen() != nullptr);
    QTRY_VERIFY(!workforce);
    QCOMPARE(shownModule(shell), 0);
    // Repeated switching must not leave extra module areas behind in the shell.
    QCOMPARE(shell->findChildren<QWidget *>(QStringLiteral("moduleArea")).size(), 1);
}

void TstMainShell::headerTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("company");
    QTest::addColumn<int>("userType");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("role");
    QTest::newRow("owner") << "ravi kumar" << "Gulf Manpower" << 1 << "R" << "Gulf Manpower" << "Owner / Admin";
    // Without a name or a company the header falls back to a fixed letter and a fixed title, so
    // neither is ever blank.
    QTest::newRow("empty name and company") << "" << "" << 1 << "V" << "Varnel Crewmark" << "Owner / Admin";
    // Only user type 1 is shown as the owner; the values on either side of it, 0 and 2, both give
    // Manager.
    QTest::newRow("type 0") << "amal" << "X" << 0 << "A" << "X" << "Manager";
    // The letter must be taken as a character, not as a byte: in UTF-8 this one takes two bytes.
    QTest::newRow("type 2") << "Öznur" << "X" << 2 << "Ö" << "X" << "Manager";
}

void TstMainShell::headerTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, company);
    QFETCH(int, userType);
    QFETCH(QString, letter);
    QFETCH(QString, title);
    QFETCH(QString, role);
    // Replaces the session made by init before the shell is built, so the header is composed from
    // this row's values.
    signInAs(name, company, QStringLiteral("cmdemo_"), userType);
    auto *shell = new MainShell;
    auto nav = host(shell);
    QCOMPARE(shell->avatar()->text(), letter);
    QCOMPARE(shell->titleText(), title);
    QCOMPARE(shell->subtitleText(), QStringLiteral("Company ID: cmdemo_ • Role: ") + role);
}

// The chip follows the notifier without a wait, both when built and on later changes. Indexes
// outside the nine themes, here 12 and -1, are shown as theme 0.
void TstMainShell::themeChipFollowsNotifier()
{
    global::themeNotifier.setValue(12);
    auto *shell = new MainShell;
    auto nav = host(shell);
    ThemeChip *chip = shell->themeChip();
    QCOMPARE(chip->shownIndex(), 0);
    QCOMPARE(chip->text(), QStringLiteral("Executive"));
    QCOMPARE(chip->toolTip(), QStringLiteral("Workspace Theme: Executive Navy & Orange (Default) (Click to switch)"));

    global::themeNotifier.setValue(8);
    QCOMPARE(chip->text(), QStringLiteral("Daylight"));
    QCOMPARE(chip->toolTip(), QStringLiteral("Workspace Theme: Daylight Sky (Clean Light) (Click to switch)"));
    global::themeNotifier.setValue(-1);
    QCOMPARE(chip->text(), QStringLiteral("Executive"));

    // The notifier still holds -1 here. The chip falls back to theme 0, but the dialog must not
    // claim that a row is the current choice.
    QTest::mouseClick(chip, Qt::LeftButton);
    QTRY_VERIFY(shell->findChild<ThemeSelectorDialog *>());
    auto *dialog = shell->findChild<ThemeSelectorDialog *>();
    // An index outside the catalogue marks no row.
    for (ThemeOptionRow *row : dialog->rows())
        QVERIFY(!row->isCurrent());
    dialog->reject();
    // Puts theme 0 back for the tests that follow.
    global::themeNotifier.setValue(0);
}

void TstMainShell::avatarMenuEntries()
{
    auto *shell = new MainShell;
    auto nav = host(shell);
    const QList<QAction *> actions = shell->avatarMenu()->actions();
    // The count includes the user entry and the separator, so the four real choices sit at
    // positions 2 to 5.
    QCOMPARE(actions.size(), 6);
    QVERIFY(!actions.at(0)->isEnabled()); // the user, never chosen
    const QString user = shell->avatarMenu()->findChild<QLabel *>(QStringLiteral("avatarMenuUser"))->text();
    QVERIFY(user.contains(QStringLiteral("Demo Owner")));
    QVERIFY(user.contains(QStringLiteral("demo@varnel-crewmark.om")));
    QVERIFY(actions.at(1)->isSeparator());
    QCOMPARE(actions.at(2)->text(), QStringLiteral("Change Theme"));
    QCOMPARE(actions.at(2)->data().toString(), QStringLiteral("theme"));
    QCOMPARE(actions.at(3)->text(), QStringLiteral("Agency Settings"));
    QCOMPARE(actions.at(3)->data().toString(), QStringLiteral("settings"));
    QCOMPARE(actions.at(4)->text(), QStringLiteral("Change Password"));
    QCOMPARE(actions.at(4)->data().toString(), QStringLiteral("password"));
    QCOMPARE(actions.at(5)->text(), QStringLiteral("Sign Out"));
    QCOMPARE(actions.at(5)->data().toString(), QStringLiteral("logout"));

    // The trigger returns while the dialog is open, so the dialog can be found among the shell's
    // children and closed from here.
    menuAction(shell, QStringLiteral("theme"))->trigger();
    QTRY_VERIFY(shell->findChild<ThemeSelectorDialog *>());
    shell->findChild<ThemeSelectorDialog *>()->reject();
    // An empty value must change nothing; the selection is still module 0 afterwards.
    shell->_onMenuChoice(QString()); // menu closed without a choice
    QCOMPARE(shell->selectedIndex(), 0);
    menuAction(shell, QStringLiteral("settings"))->trigger();
    QCOMPARE(shell->selectedIndex(), 10);
    QVERIFY(shell->sideListButtons().at(10)->isMarked());
}

void TstMainShell::avatarMenuFollowsLaterTheme_data()
{
    QTest::addColumn<int>("theme");
    for (int i = 0; i < 9; ++i)
        QTest::addRow("%d", i) << i;
}

// Built in one theme, shown in another: the rows take the colours of the theme shown.
void TstMainShell::avatarMenuFollowsLaterTheme()
{
    QFETCH(int, theme);
    // The starting theme must differ from the one tested, or nothing would change later: theme 0
    // starts from 8, the others from 0.
    global::themeNotifier.setValue(theme == 0 ? 8 : 0);
    qApp->setStyleSheet(AppTheme::current().styleSheet);
    auto *shell = new MainShell;
    auto nav = host(shell);
    // The switch happens after the menu was built, so colours fixed at construction would now be
    // those of the old theme. The style sheet is set by hand because here the test does the
    // application's part.
    global::themeNotifier.setValue(theme);
    qApp->setStyleSheet(AppTheme::current().styleSheet);
    const QColor menuBackground = AppTheme::current().surface;
    for (const QString &value : {QStringLiteral("theme"), QStringLiteral("settings")}) {
        // The visible row is a widget inside the action, so its colour has to be read from there;
        // the cast relies on these entries being widget actions.
        auto *row = qobject_cast<MenuRow *>(static_cast<QWidgetAction *>(menuAction(shell, value))->defaultWidget());
        QVERIFY(row);
        QCOMPARE(row->shownColour(), AppTheme::current().onSurface);
        // Readable: text and menu background differ in lightness by more than half the range.
        QVERIFY2(qAbs(row->shownColour().lightness() - menuBackground.lightness()) > 128, qPrintable(value));
    }
    // Style sheet and theme are put back for the tests that follow, as both belong to the
    // application and not to the shell.
    qApp->setStyleSheet(QString());
    global::themeNotifier.setValue(0);
}

// Position 3 means different modules in the two lists: Clients (3) in the side list, Hours and so
// Timesheets (5) in the bottom bar. A mix-up between the lists would show.
void TstMainShell::enterOnFocusedEntries()
{
    auto *shell = new MainShell;
    auto nav = host(shell);
    NavigationButton *clients = shell->sideListButtons().at(3);
    clients->setFocus();
    QTest::keyClick(clients, Qt::Key_Return);
    QTRY_COMPARE(shownModule(shell), 3);

    nav->resize(800, 720);
    // The bar is hidden until the layout has switched, and a hidden button cannot take the focus,
    // so the switch is awaited first.
    QTRY_VERIFY(!shell->isWideLayout());
    NavigationButton *hours = shell->bottomBarButtons().at(3);
    hours->setFocus();
    QTest::keyClick(hours, Qt::Key_Return);
    QTRY_COMPARE(shownModule(shell), 5);
    shell->visaBadge()->setFocus();
    // Key_Enter is the key of the numeric keypad, unlike Key_Return above; both must activate a
    // focused control.
    QTest::keyClick(shell->visaBadge(), Qt::Key_Enter);
    QTRY_COMPARE(shownModule(shell), 9);
}

// A label normally asks for room for its whole text, which would push the window's minimum width
// up. The title has to shorten itself instead and offer the full name as a tooltip.
void TstMainShell::longCompanyNameNeverWidensWindow()
{
    const QString company =
        QStringLiteral("Al Noor Gulf International Manpower, Labour Supply & General Contracting Services Company LLC");
    signInAs(QStringLiteral("Demo Owner"), company, QStringLiteral("cmdemo_"), 1);
    auto *shell = new MainShell;
    auto nav = host(shell, {1000, 720});
    QTest::qWait(50);
    QCOMPARE(nav->width(), 1000);
    // The actual width alone is not enough: the minimum hint shows whether the layout would demand
    // more than 1000 pixels.
    QVERIFY(nav->minimumSizeHint().width() <= 1000);
    auto *title = shell->findChild<ElidedLabel *>(QStringLiteral("shellTitle"));
    QVERIFY(title);
    QCOMPARE(shell->titleText(), company);
    QVERIFY(title->isElided());
    // The shortened text ends in the single ellipsis character, not in three dots.
    QVERIFY(title->shownText().endsWith(QChar(0x2026)));
    QCOMPARE(title->toolTip(), company);
    // The controls at the right end stay inside the window.
    for (QWidget *w : {static_cast<QWidget *>(shell->themeChip()), static_cast<QWidget *>(shell->visaBadge()),
                       static_cast<QWidget *>(shell->avatar())})
        QVERIFY(w->mapTo(shell, QPoint(w->width(), 0)).x() <= shell->width());

    nav->resize(1600, 720);
    QTRY_COMPARE(shell->width(), 1600);
    QVERIFY(!title->isElided()); // room enough now: the whole name, no tooltip
    QVERIFY(title->toolTip().isEmpty());
}

void TstMainShell::everyModuleFitsTheNarrowLayout_data()
{
    QTest::addColumn<int>("module");
    for (int i = 0; i < kModuleCount; ++i)
        QTest::newRow(qPrintable(moduleTable().at(i).item().label)) << i;
}

// 780 pixels is well inside the narrow layout. Size and minimum hint are checked after loading,
// because wide table columns arrive with the data and could force the window open.
void TstMainShell::everyModuleFitsTheNarrowLayout()
{
    QFETCH(int, module);
    const QSize narrow(780, 720);
    auto *shell = new MainShell;
    auto nav = host(shell, narrow);
    shell->_onSelect(module);
    // Loaded (the figures, the tables and their columns in place), the window
    // keeps the size it was given and could be made as narrow.
    auto *page = qobject_cast<ModulePage *>(shell->currentModuleScreen());
    // Null for a screen that is not a ModulePage; there is no loading state to wait for then.
    if (page)
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), kRequestWaitMs);
    // Gives layout changes caused by the loaded data time to be applied before the window is
    // measured.
    QTest::qWait(50);
    QCOMPARE(nav->size(), narrow);
    QVERIFY2(nav->minimumSizeHint().width() <= narrow.width(), qPrintable(QString::number(nav->minimumSizeHint().width())));
    QVERIFY(!shell->isWideLayout());
}

void TstMainShell::themeSelectorChoosesAndCloses()
{
    global::themeNotifier.setValue(0);
    auto *shell = new MainShell;
    auto nav = host(shell);
    shell->_showThemeSelectorDialog();
    // The dialog is looked up without waiting, so it must exist as soon as the call returns.
    QPointer<ThemeSelectorDialog> dialog = shell->findChild<ThemeSelectorDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->rows().size(), 9);
    for (int i = 0; i < 9; ++i) {
        // Row position and theme index must agree, as the clicks below pick a theme by its
        // position.
        QCOMPARE(dialog->rows().at(i)->option().index, i);
        QCOMPARE(dialog->rows().at(i)->isCurrent(), i == 0);
    }
    QTest::mouseClick(dialog->rows().at(3), Qt::LeftButton);
    QCOMPARE(global::themeNotifier.value(), 3);
    // The dialog may be deleted at once or merely hidden with its deletion still to come; both
    // count as closed, and the wait below sees it go.
    QVERIFY(!dialog || !dialog->isVisible());
    QCOMPARE(shell->themeChip()->text(), QStringLiteral("Ocean"));
    QTRY_VERIFY(!dialog);

    // Opened again only after the first dialog is gone, otherwise findChild could return the old
    // one with its outdated marks.
    shell->_showThemeSelectorDialog();
    dialog = shell->findChild<ThemeSelectorDialog *>();
    QVERIFY(dialog->rows().at(3)->isCurrent());
    // Choosing the current theme must still close the dialog, though the notifier's value does not
    // change.
    QTest::mouseClick(dialog->rows().at(3), Qt::LeftButton); // the current one again
    QCOMPARE(global::themeNotifier.value(), 3);
    QTRY_VERIFY(!dialog);
    global::themeNotifier.setValue(0);
}

void TstMainShell::signOutLeavesNoWayBack()
{
    // Guarded pointer, since signing out deletes the shell; the test sees that by the pointer
    // turning null.
    QPointer<MainShell> shell = new MainShell;
    auto nav = host(shell);
    menuAction(shell, QStringLiteral("logout"))->trigger();
    // Sign-out may take time to finish, so the login screen is awaited with the same long limit as
    // a request.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(nav->top()), kRequestWaitMs);
    QCOMPARE(nav->depth(), 1);
    QTRY_VERIFY(!shell);
    // The session was cleared: the login screen starts with empty fields.
    auto *login = qobject_cast<LoginScreen *>(nav->top());
    QCOMPARE(login->emailField()->text(), QString());
    QCOMPARE(login->passwordField()->text(), QString());
    QVERIFY(global::dataId.isEmpty());
    // With a depth of 1 there is nothing to go back to: the same login screen must stay on top,
    // not the shell of the ended session.
    nav->pop(); // the back action
    QCOMPARE(nav->top(), login);
}

CREWMARK_TEST_MAIN(TstMainShell)
#include "tst_main_shell.moc"
