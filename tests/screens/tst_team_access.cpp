// Team accounts in the client against the real crewmark-server: an owner runs
// the team from Settings, a manager works under their own name until the owner
// disables them, and every user changes their own password.
#include "screen_fixture.h"
#include "scriptable_http_server.h"
#include "server_process.h"

#include "models/labour.h"
#include "screens/settings/add_manager_dialog.h"
#include "screens/settings/recent_changes_card.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/team_card.h"
#include "screens/shell/change_password_dialog.h"
#include "screens/shell/main_shell.h"
#include "screens/signin/login_screen.h"
#include "screens/workforce/labours_screen.h"
#include "session/session_notifier.h"
#include "ui/form_dialog.h"
#include "ui/module_page.h"
#include "ui/record_table.h"
#include "ui/record_table_delegate.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include "test_program.h"

using namespace screen_test;

namespace {

// Has to match the account the server offers when started with --demo. It also picks out the
// owner's own row in the team list.
const QString kOwnerEmail = QStringLiteral("demo@varnel-crewmark.om");
const QString kOwnerPassword = QStringLiteral("crewmark-demo");

// The values of one client's signed-in session, to play two clients in turn.
struct Session {
    // Together these members are what the client keeps in globals for a signed-in user. The
    // globals exist once per process, so two clients cannot be signed in side by side; their
    // values are swapped instead.
    int userId = 0;
    int userType = 0;
    QString email, name, company, dataId, token;

    static Session current()
    {
        // The order follows the member declarations. Five of the values are QString, so a swap
        // such as name before email would compile and mix up the session without a warning.
        return {global::userId, global::userType, global::userEmail, global::userName, global::userCompany,
                global::dataId, global::sessionToken};
    }
    // Puts the values back without asking the server, so a token that the server has ended
    // meanwhile comes back as well. The last step of the manager test depends on that.
    void restore() const
    {
        global::userId = userId;
        global::userType = userType;
        global::userEmail = email;
        global::userName = name;
        global::userCompany = company;
        global::dataId = dataId;
        global::sessionToken = token;
    }
};

// Signs in through the login screen of a new window; the window, showing the shell.
std::unique_ptr<Navigator> signIn(const QString &email, const QString &password)
{
    auto *login = new LoginScreen;
    auto nav = host(login);
    login->emailField()->setText(email);
    login->passwordField()->setText(password);
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    // The helper returns a value, so it cannot use QVERIFY. On a timeout it warns with the message
    // on screen and still returns the window; the caller finds out through shellOf(), which then
    // gives null.
    if (!QTest::qWaitFor([&] { return qobject_cast<MainShell *>(nav->top()) != nullptr; }, kRequestWaitMs))
        qWarning("no shell after signing in as %s: %s", qPrintable(email), qPrintable(messageText(nav->top())));
    return nav;
}

MainShell *shellOf(const Navigator *nav)
{
    // Null when something other than the shell is on top, such as the login screen after a refused
    // sign-in.
    return qobject_cast<MainShell *>(nav->top());
}

template <class Screen>
Screen *open(const Navigator *nav, ModuleId id)
{
    // The result is null in two cases: no shell is on top, or the module's screen is of another
    // class than Screen. The screen is read right after select(), with no wait between.
    MainShell *shell = shellOf(nav);
    if (!shell)
        return nullptr;
    shell->select(id);
    return qobject_cast<Screen *>(shell->currentModuleScreen());
}

// The shown row whose record passes `match`, or -1.
template <class T, class Match>
int rowWhere(const RecordTableModel<T> *model, Match match)
{
    // Goes from the top and stops at the first match. The number is good only until the model
    // changes, so tests that wait for a reload look the row up again.
    for (int r = 0; r < model->rowCount(); ++r) {
        if (match(model->at(r)))
            return r;
    }
    return -1;
}

// A click on the action icon of a table cell, as the user makes it.
void clickAction(RecordTable *table, int row, int column)
{
    // Climbs to the nearest enclosing scroll area and brings the table into view, since a card may
    // lie below the visible part of its page.
    for (QWidget *w = table->parentWidget(); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(table);
            break;
        }
    }
    // Taken after the scrolling. visualRect() answers in viewport coordinates, so the click goes
    // to the viewport and not to the table, and it aims at the centre of the icon instead of the
    // cell.
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, RecordTableDelegate::actionRect(cell).center());
}

template <class T>
T *openDialog(QWidget *parent)
{
    // Looked up again at each poll, because the dialog may not exist yet when the wait begins. The
    // search covers the children of `parent` at any depth, so `parent` has to be an ancestor of
    // the dialog.
    T *dialog = nullptr;
    // The caller checks the dialog: null or hidden when it did not open in time.
    if (!QTest::qWaitFor([&] { return (dialog = parent->findChild<T *>()) && dialog->isVisible(); }, 5000))
        return nullptr;
    return dialog;
}

TeamCard *teamCardOf(const Navigator *nav)
{
    auto *settings = open<SettingsScreen>(nav, ModuleId::Settings);
    // Null both when Settings did not open and when it opened without a team card, as it does for
    // a manager.
    return settings ? settings->teamCard() : nullptr;
}

// Waits for the card's first load.
bool loaded(QObject *card)
{
    // Sees only a signal emitted from here on. Call it right after opening the screen, before
    // events are processed, or the first load may already be over and the wait runs out. The
    // string form of the signal lets one helper serve both kinds of card.
    QSignalSpy spy(card, SIGNAL(loaded()));
    return spy.wait(kRequestWaitMs);
}

} // namespace

// One server serves all the tests, and what they add stays: the manager of the first test is still
// in the demo company later. Later tests therefore compare with a count taken at their start or
// register a company of their own.
class TstTeamAccess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void managerWorksUnderOwnNameUntilDisabled();
    void refusedNewManagerKeepsTyping_data();
    void refusedNewManagerKeepsTyping();
    void changeOwnPassword_data();
    void changeOwnPassword();
    void changesPageBack();

private:
    std::unique_ptr<ServerProcess> m_server;
};

void TstTeamAccess::initTestCase()
{
    isolateSettings();
    CREWMARK_REQUIRE_SERVER_BACKEND();
    // The demo data brings the owner account and the company "cmdemo_" that the tests below use.
    m_server = std::make_unique<ServerProcess>(QStringList{QStringLiteral("--demo")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
}

void TstTeamAccess::init()
{
    global::resetSessionToInitial();
    global::serverUrl = m_server->baseUrl();
    // With remember-me off, a sign-in leaves no token in the keychain for a later test to pick up.
    global::rememberMe = false;
}

void TstTeamAccess::cleanup()
{
    // Tests end with a user signed in, or with globals set by hand as in changesPageBack(), so the
    // session is reset here too.
    global::resetSessionToInitial();
}

// Plays owner, manager and owner again in one process. A Session is saved before each change of
// user and restored when that user's turn comes, so globals and window have to be switched
// together.
void TstTeamAccess::managerWorksUnderOwnNameUntilDisabled()
{
    const QString managerEmail = QStringLiteral("mona.manager@agency.om");
    const QString managerPassword = QStringLiteral("mona-pass-2026");

    // The owner adds a manager in Settings.
    auto owner = signIn(kOwnerEmail, kOwnerPassword);
    QVERIFY(shellOf(owner.get()));
    TeamCard *team = teamCardOf(owner.get());
    QVERIFY(team);
    QVERIFY(loaded(team));
    const int ownerRow = rowWhere(team->model(), [](const TeamMember &m) { return m.email == kOwnerEmail; });
    QVERIFY(ownerRow >= 0);
    QCOMPARE(team->model()->cellAt(ownerRow, TeamCard::RoleColumn).text, QStringLiteral("Owner / Admin"));
    // No one disables or resets the signed-in owner from here.
    QCOMPARE(team->model()->cellAt(ownerRow, TeamCard::AccessColumn).kind, Cell::Kind::Text);
    QTest::mouseClick(team->addButton(), Qt::LeftButton);
    // The dialog goes away by itself once the manager is added, and the QPointer turns null then.
    // That is how success is recognised below.
    QPointer<AddManagerDialog> add = openDialog<AddManagerDialog>(team->window());
    QVERIFY(add);
    // Outside the navy panel, whose light label colour would reach into the dialog.
    for (QWidget *w = add->parentWidget(); w; w = w->parentWidget())
        QVERIFY(w->objectName() != QLatin1String("settingsCard"));
    add->firstNameField()->setText(QStringLiteral("Mona"));
    add->lastNameField()->setText(QStringLiteral("Manager"));
    add->emailField()->setText(managerEmail);
    add->passwordField()->setText(managerPassword);
    QTest::mouseClick(add->confirmButton(), Qt::LeftButton);
    // If the wait runs out, the message is built from the open dialog; the inner test for null
    // covers a dialog that has just gone.
    QTRY_VERIFY2_WITH_TIMEOUT(!add, qPrintable(add ? add->failureText() : QString()), kRequestWaitMs);
    // Takes the card as a parameter because the owner's second window has a team card of its own.
    auto managerRowOf = [&](const TeamCard *card) {
        return rowWhere(card->model(), [&](const TeamMember &m) { return m.email == managerEmail; });
    };
    // The dialog closing does not mean that the list has been loaded again, so the new row is
    // waited for separately.
    QTRY_VERIFY_WITH_TIMEOUT(managerRowOf(team) >= 0, kRequestWaitMs);
    const int managerRow = managerRowOf(team);
    QCOMPARE(team->model()->cellAt(managerRow, TeamCard::NameColumn).text, QStringLiteral("Mona Manager"));
    QCOMPARE(team->model()->cellAt(managerRow, TeamCard::RoleColumn).text, QStringLiteral("Manager"));
    QCOMPARE(team->model()->cellAt(managerRow, TeamCard::ActiveColumn).text, QStringLiteral("Active"));
    // Has to be taken before the manager signs in, since that sign-in overwrites the same globals.
    const Session ownerSession = Session::current();
    // Closes the owner's window first, so none of its screens goes on working with the manager's
    // session.
    owner.reset();

    // The manager signs in on their own client: "Manager", no team, and a worker saved.
    auto manager = signIn(managerEmail, managerPassword);
    QVERIFY(shellOf(manager.get()));
    QCOMPARE(global::userType, 2);
    QVERIFY2(shellOf(manager.get())->subtitleText().contains(QStringLiteral("Manager")),
             qPrintable(shellOf(manager.get())->subtitleText()));
    auto *settings = open<SettingsScreen>(manager.get(), ModuleId::Settings);
    QVERIFY(settings);
    QVERIFY(!settings->teamCard());
    QVERIFY(!settings->recentChangesCard());
    // Besides the null getter, this makes sure that no team card was built anywhere inside the
    // screen.
    QVERIFY(!settings->findChild<TeamCard *>());
    auto *labours = open<LaboursScreen>(manager.get(), ModuleId::Workforce);
    QVERIFY(labours);
    QTRY_VERIFY_WITH_TIMEOUT(!labours->isLoading(), kRequestWaitMs);
    FormDialog *form = labours->_openAddLabourDialog();
    // Finds an input by its exact accessible name, the " *" of a required field included, and
    // gives null if there is none.
    auto field = [form](const QString &label) {
        for (auto *w : form->findChildren<QWidget *>()) {
            if (w->accessibleName() == label)
                return w;
        }
        // The cast is needed for the return type: the other return gives a QWidget *, and a lambda
        // without a declared type must deduce the same one from both.
        return static_cast<QWidget *>(nullptr);
    };
    qobject_cast<QLineEdit *>(field(QStringLiteral("Badge / ID No *")))->setText(QStringLiteral("LB-MGR1"));
    qobject_cast<QLineEdit *>(field(QStringLiteral("First Name *")))->setText(QStringLiteral("Tariq"));
    auto *trade = qobject_cast<QComboBox *>(field(QStringLiteral("Trade / Craft *")));
    QVERIFY(trade && trade->count() > 0);
    // A combo box with nothing chosen reports index -1; the first trade is taken then, so the
    // required field has a value.
    if (trade->currentIndex() < 0)
        trade->setCurrentIndex(0);
    form->confirmButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(rowWhere(labours->model(), [](const Labour &l) { return l.badge_no == "LB-MGR1"; }) >= 0,
                             kRequestWaitMs);
    // The row is searched again because the wait above only proved that one exists and did not
    // keep its number.
    const Labour saved =
        labours->model()->at(rowWhere(labours->model(), [](const Labour &l) { return l.badge_no == "LB-MGR1"; }));
    // This id later ties the owner's change record to exactly this worker.
    QVERIFY(saved.id > 0);
    const Session managerSession = Session::current();

    // Meanwhile the owner sees that save under the manager's name, then disables the manager.
    ownerSession.restore();
    {
        // Opens the shell without the login screen, as the restored token is still valid. The
        // block ends this window's life before the manager's session returns, while the manager's
        // own window stays open throughout.
        auto ownerAgain = host(new MainShell);
        auto *ownerSettings = open<SettingsScreen>(ownerAgain.get(), ModuleId::Settings);
        QVERIFY(ownerSettings && ownerSettings->recentChangesCard());
        RecentChangesCard *changes = ownerSettings->recentChangesCard();
        QVERIFY(loaded(changes));
        // Both conditions are needed, since other changes to the same record or other new records
        // may be in the list.
        const int saveRow = rowWhere(changes->model(), [&](const ChangeRecord &c) {
            return c.action == QLatin1String("create") && c.recordId == saved.id;
        });
        QVERIFY(saveRow >= 0);
        QCOMPARE(changes->model()->cellAt(saveRow, 1).text, QStringLiteral("Mona Manager"));
        QCOMPARE(changes->model()->cellAt(saveRow, 3).text, QStringLiteral("Worker #%1").arg(saved.id));
        QVERIFY2(changes->model()->cellAt(saveRow, 4).text.contains(QStringLiteral("LB-MGR1")),
                 qPrintable(changes->model()->cellAt(saveRow, 4).text));
        // Newest first.
        for (int r = 1; r < changes->model()->rowCount(); ++r)
            QVERIFY(changes->model()->at(r - 1).id > changes->model()->at(r).id);

        TeamCard *ownerTeam = ownerSettings->teamCard();
        // Polls for the row instead of calling loaded(): the team card loads beside the changes
        // card, and its signal may have come during the wait above.
        QTRY_VERIFY_WITH_TIMEOUT(managerRowOf(ownerTeam) >= 0, kRequestWaitMs);
        const int row = managerRowOf(ownerTeam);
        // The cell names what a click would do, not the present state: "Disable" while the manager
        // is active, "Enable" afterwards.
        QCOMPARE(ownerTeam->model()->cellAt(row, TeamCard::AccessColumn).text, QStringLiteral("Disable"));
        clickAction(ownerTeam->table(), row, TeamCard::AccessColumn);
        // Disabling asks first.
        QMessageBox *ask = openDialog<QMessageBox>(ownerTeam->window());
        QVERIFY(ask);
        QAbstractButton *disable = nullptr;
        // Picks the button by its text, because the order of message box buttons depends on the
        // platform style.
        for (QAbstractButton *b : ask->buttons()) {
            if (b->text() == QLatin1String("Disable"))
                disable = b;
        }
        QVERIFY(disable);
        disable->click();
        // Keeps using the row number from before, so the list has to keep its order when the state
        // changes.
        QTRY_COMPARE_WITH_TIMEOUT(ownerTeam->model()->cellAt(row, TeamCard::ActiveColumn).text, QStringLiteral("Disabled"),
                                  kRequestWaitMs);
        QCOMPARE(ownerTeam->model()->cellAt(row, TeamCard::AccessColumn).text, QStringLiteral("Enable"));
        // The disabling is a change of its own, shown at the top.
        QTRY_VERIFY_WITH_TIMEOUT(!changes->model()->records().empty()
                                     && changes->model()->at(0).action == QLatin1String("disable"),
                                 kRequestWaitMs);
        QCOMPARE(changes->model()->at(0).who(), QStringLiteral("Khalid Al-Balushi"));
    }

    // The manager's next action lands on the sign-in screen with the session-ended message.
    managerSession.restore();
    // The restored token looks the same to the client, but the server no longer accepts it.
    // Opening another module makes a request, and its refusal brings the login screen.
    shellOf(manager.get())->select(ModuleId::Clients);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(manager->top()), kRequestWaitMs);
    QCOMPARE(messageText(manager->top()), SessionNotifier::endedMessage());
    QVERIFY(global::sessionToken.isEmpty());
}

void TstTeamAccess::refusedNewManagerKeepsTyping_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    // The demo owner's own e-mail is taken.
    QTest::newRow("taken e-mail") << kOwnerEmail << QStringLiteral("long-enough-1")
                                  << QStringLiteral("The manager was not added: The server answered 409: an account "
                                                    "with this e-mail already exists.");
    // Nine characters as typed, but seven once the outer blanks are trimmed, which is below eight.
    // The count therefore has to be made on the trimmed text.
    QTest::newRow("short password") << QStringLiteral("short.pw@agency.om") << QStringLiteral(" 1234567 ")
                                    << QStringLiteral("Initial Password must have at least 8 characters.");
}

void TstTeamAccess::refusedNewManagerKeepsTyping()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    auto owner = signIn(kOwnerEmail, kOwnerPassword);
    TeamCard *team = teamCardOf(owner.get());
    QVERIFY(team);
    QVERIFY(loaded(team));
    // Taken from the loaded list and not written as a number, as an earlier test may have added a
    // manager to the same company.
    const int before = team->model()->rowCount();
    QPointer<AddManagerDialog> add = qobject_cast<AddManagerDialog *>(team->_openAddManagerDialog());
    QVERIFY(add);
    add->firstNameField()->setText(QStringLiteral("Sami"));
    add->lastNameField()->setText(QStringLiteral("Second"));
    add->emailField()->setText(email);
    add->passwordField()->setText(password);
    QTest::mouseClick(add->confirmButton(), Qt::LeftButton);
    // Not being busy is no proof by itself, since the dialog is idle before the click as well; the
    // failure text shows that an answer or a check came.
    QTRY_VERIFY_WITH_TIMEOUT(!add->isBusy() && !add->failureText().isEmpty(), kRequestWaitMs);
    QCOMPARE(add->failureText(), reason);
    QVERIFY(add->isVisible());
    QCOMPARE(add->firstNameField()->text(), QStringLiteral("Sami"));
    QCOMPARE(add->lastNameField()->text(), QStringLiteral("Second"));
    QCOMPARE(add->emailField()->text(), email);
    // Compared with the blanks still in it: trimming for the check must not change what the user
    // typed.
    QCOMPARE(add->passwordField()->text(), password);
    // Nobody was added.
    const QJsonArray users = m_server->get(QStringLiteral("api/users?dataid=cmdemo_")).array();
    QCOMPARE(users.size(), before);
}

void TstTeamAccess::changeOwnPassword_data()
{
    QTest::addColumn<bool>("rightCurrent");
    QTest::newRow("wrong current password") << false;
    QTest::newRow("right current password") << true;
}

void TstTeamAccess::changeOwnPassword()
{
    QFETCH(bool, rightCurrent);
    // A fresh company for each row, so a changed password touches neither the demo owner nor the
    // other row.
    const Registration company = m_server->registerCompany();
    QVERIFY(company.ok());
    const QString newPassword = QStringLiteral("a-new-password-9");
    // Another session of the same user, on another computer.
    const QString otherSession = m_server->signIn(company.email, company.password);
    QVERIFY(!otherSession.isEmpty());

    auto nav = signIn(company.email, company.password);
    MainShell *shell = shellOf(nav.get());
    QVERIFY(shell);
    QAction *entry = nullptr;
    // The menu entry is recognised by its data and not its label, so a new wording does not break
    // the test.
    for (QAction *a : shell->avatarMenu()->actions()) {
        if (a->data().toString() == QLatin1String("password"))
            entry = a;
    }
    QVERIFY(entry);
    entry->trigger();
    QPointer<ChangePasswordDialog> dialog = openDialog<ChangePasswordDialog>(shell);
    QVERIFY(dialog);
    const QString current = rightCurrent ? company.password : QStringLiteral("not-my-password");
    dialog->currentField()->setText(current);
    dialog->newField()->setText(newPassword);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    const QString usersPath = QStringLiteral("api/users?dataid=") + company.dataId;

    if (!rightCurrent) {
        // On a refusal the dialog stays open, so it can be read here; on success it is gone, and
        // the code below must not touch it.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy() && !dialog->failureText().isEmpty(), kRequestWaitMs);
        QCOMPARE(dialog->failureText(), QStringLiteral("The password was not changed: The server answered 403: "
                                                       "the current password is not right."));
        QCOMPARE(dialog->currentField()->text(), current);
        QCOMPARE(dialog->newField()->text(), newPassword);
        // Nothing changed: the old password signs in, the other session still works.
        QVERIFY(!m_server->signIn(company.email, company.password).isEmpty());
        QCOMPARE(m_server->getAs(usersPath, otherSession).status, 200);
        return;
    }
    // Only after the dialog is gone is the change known to be accepted, so the checks on both
    // sessions wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, kRequestWaitMs);
    QVERIFY(messageText(shell).startsWith(QStringLiteral("✓ Password changed")));
    // This client stays signed in: its next request is answered.
    auto *settings = open<SettingsScreen>(nav.get(), ModuleId::Settings);
    QVERIFY(settings && settings->teamCard());
    QVERIFY(loaded(settings->teamCard()));
    // The loaded() signal alone is not taken as success; an empty problem text shows that the
    // request was answered properly.
    QVERIFY2(settings->teamCard()->loadProblem().isEmpty(), qPrintable(settings->teamCard()->loadProblem()));
    // The very same shell object is still on top, so the client did not pass through the login
    // screen and build a new one.
    QCOMPARE(shellOf(nav.get()), shell);
    // The other session has ended; only the new password signs in.
    QCOMPARE(m_server->getAs(usersPath, otherSession).status, 401);
    QVERIFY(m_server->signIn(company.email, company.password).isEmpty());
    QVERIFY(!m_server->signIn(company.email, newPassword).isEmpty());
}

// "Load older" asks for the page before the oldest record shown and appends
// it; a short page is the last. Pages of a scripted server, to have more than
// one without hundreds of writes.
void TstTeamAccess::changesPageBack()
{
    using Response = ScriptableHttpServer::Response;
    ScriptableHttpServer server;
    QVERIFY(server.listen());
    // No one signs in here, so the address, the company and the owner's user type are set by hand
    // before the card is made.
    global::serverUrl = server.baseUrl();
    global::dataId = QStringLiteral("cmdemo_");
    global::userType = 1;
    // Builds `count` records with ids falling from `newest`: page(200, 3) holds 200, 199 and 198,
    // newest first as the card shows them.
    const auto page = [](qint64 newest, int count) {
        QJsonArray records;
        for (qint64 id = newest; id > newest - count; --id)
            records.append(QJsonObject{{"id", id}, {"at", "2026-12-18T09:00:00Z"}, {"user_name", "Khalid Al-Balushi"},
                                       {"action", "update"}, {"record_type", "worker"}, {"record_id", id}});
        return Response::json(QJsonDocument(records).toJson(QJsonDocument::Compact));
    };
    const int full = RecentChangesCard::kPageSize;
    // The two answers are meant for the first and second request. The second page starts one id
    // below the last of the first, and its three records make it a short page.
    server.on("/api/changes", {page(200, full), page(200 - full, 3)});

    // Stands alone, without shell or Settings, and starts its first load by itself.
    RecentChangesCard card;
    QTRY_COMPARE_WITH_TIMEOUT(card.model()->rowCount(), full, kRequestWaitMs);
    QVERIFY(card.olderButton()->isEnabled());
    QTest::mouseClick(card.olderButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(card.model()->rowCount(), full + 3, kRequestWaitMs);
    // Row r must hold id 200 - r, which also covers the seam between the pages: a record skipped
    // or shown twice there would shift every later row.
    for (int r = 0; r < card.model()->rowCount(); ++r)
        QCOMPARE(card.model()->at(r).id, 200 - r);
    // The three records are fewer than a full page, so the card knows the end is reached without a
    // third request.
    QVERIFY(!card.olderButton()->isEnabled());
    QCOMPARE(card.olderButton()->text(), QStringLiteral("No older changes"));

    const auto asked = server.requestsTo("/api/changes");
    QCOMPARE(asked.size(), 2);
    QVERIFY(!asked.first().query.contains("before="));
    // The oldest id of the first page is 200 - full + 1. If a page held 50 records that would be
    // 151, and the next page would begin at 150, so the record named by "before" is not sent
    // again.
    QVERIFY2(asked.last().query.contains("before=" + QByteArray::number(200 - full + 1)), asked.last().query.constData());
}

CREWMARK_TEST_MAIN(TstTeamAccess)
#include "tst_team_access.moc"
