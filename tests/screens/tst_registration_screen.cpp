/*
 * Drives the registration screen through its own widgets and checks the message shown, the session
 * globals and the screen on top of the navigator. Two servers stand behind the tests: a real
 * server process that keeps the companies registered, and a scriptable recorder for cases where
 * nothing may be sent or the server has to refuse. init() points the client at the real server
 * before each test row, and a test that wants the recorder changes global::serverUrl before it
 * opens the screen. Both servers live for the whole run, so a registration that should succeed
 * needs an e-mail not used before.
 */
#include "screen_fixture.h"
#include "scriptable_http_server.h"
#include "server_process.h"

#include "screens/signin/login_screen.h"
#include "screens/shell/main_shell.h"
#include "screens/signin/registration_screen.h"
#include "ui/busy_button.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QRandomGenerator>
#include "test_program.h"

using namespace screen_test;

namespace {
// Callers fill this with brace lists, so the member order is part of its use: all are QString, and
// two swapped members would still compile. A {} in such a list leaves that field empty.
struct Fields {
    QString first, last, company, email, password, passcode, phone;
};

// Writes all seven fields, the empty ones too, so text left from an earlier attempt on the same
// screen does not survive.
void fill(RegistrationScreen *screen, const Fields &f)
{
    screen->firstNameField()->setText(f.first);
    screen->lastNameField()->setText(f.last);
    screen->companyField()->setText(f.company);
    screen->emailField()->setText(f.email);
    screen->passwordField()->setText(f.password);
    screen->passcodeField()->setText(f.passcode);
    screen->phoneField()->setText(f.phone);
}

QString uniqueEmail()
{
    return QStringLiteral("owner-%1@newagency.test").arg(QRandomGenerator::global()->generate(), 0, 36);
}
} // namespace

class TstRegistrationScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checksBeforeSending_data();
    void checksBeforeSending();
    void rightPasscodeCreatesCompanyAndShowsShell();
    void refusedRegistrationShowsMessage();
    void keyboardFocusAndEnter();
    void retryAfterFailureSucceeds_data();
    void retryAfterFailureSucceeds();

private:
    // Login screen at the bottom, registration on top, as the user reaches it.
    RegistrationScreen *openFromLogin(Navigator *nav);

    // Made in initTestCase() instead of with the object, so the process starts after the settings
    // are isolated.
    std::unique_ptr<ServerProcess> m_server;
    // Shared by the tests and cleared in init(), because they compare its request counts with
    // absolute numbers.
    ScriptableHttpServer m_recorder;
};

void TstRegistrationScreen::initTestCase()
{
    isolateSettings();
    m_server = std::make_unique<ServerProcess>();
    // A failure here makes Qt Test skip the test functions, so none of them runs against a server
    // that did not start.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    QVERIFY(m_recorder.listen());
}

void TstRegistrationScreen::init()
{
    // The reset comes before the assignments below, so the address and passcode set there are the
    // ones the test sees.
    global::resetSessionToInitial();
    global::serverUrl = m_server->baseUrl();
    // The passcode rows are built around this value: "7343" is one digit off, "73 42" has a blank
    // inside, " 7342 " has blanks around it.
    global::registrationPasscode = QStringLiteral("7342");
    m_recorder.clear();
}

void TstRegistrationScreen::cleanup()
{
    // A successful registration leaves its user signed in through the globals, and Qt Test calls
    // this after a failed test as well.
    global::resetSessionToInitial();
}

// The returned pointer is for driving the screen while it is on the stack. Tests in which the
// shell replaces it hold it in a QPointer.
RegistrationScreen *TstRegistrationScreen::openFromLogin(Navigator *nav)
{
    auto *registration = new RegistrationScreen;
    nav->push(registration);
    return registration;
}

void TstRegistrationScreen::checksBeforeSending_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("passcode");
    QTest::addColumn<QString>("message");
    const QString required = QStringLiteral("Please fill all required fields.");
    const QString denied = QStringLiteral("Invalid internal security passcode. Company setup denied.");
    // The passcode is empty here too, yet the required-fields message is expected and not the
    // denial.
    QTest::newRow("all empty") << "" << "" << "" << "" << required;
    // A wrong passcode is not reported while a required field is missing.
    QTest::newRow("company blank, passcode wrong") << "  " << "a@b.com" << "pw" << "0000" << required;
    // A single blank counts as an empty password, although the field is not empty.
    QTest::newRow("password blank") << "Gulf Build" << "a@b.com" << " " << "7342" << required;
    QTest::newRow("passcode blank") << "Gulf Build" << "a@b.com" << "pw" << "" << required;
    QTest::newRow("wrong passcode") << "Gulf Build" << "a@b.com" << "pw" << "7343" << denied;
    // Trimming takes blanks from the ends only: "73 42" stays as it is and does not equal "7342".
    QTest::newRow("passcode case and inner blank count") << "Gulf Build" << "a@b.com" << "pw" << "73 42" << denied;
}

void TstRegistrationScreen::checksBeforeSending()
{
    QFETCH(QString, company);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, passcode);
    QFETCH(QString, message);
    global::serverUrl = m_recorder.baseUrl(); // a request would be recorded here

    auto nav = host(new LoginScreen);
    RegistrationScreen *screen = openFromLogin(nav.get());
    // Last name and phone stay empty in every row, so the rows expecting the denial also show that
    // these two are not required.
    fill(screen, {QStringLiteral("Amal"), {}, company, email, password, passcode, {}});
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);

    // Compared without waiting, so the check has to finish inside the click handler, before any
    // request could be answered.
    QCOMPARE(messageText(screen), message);
    QVERIFY(!screen->isBusy());
    // Gives a request sent by mistake time to reach the recorder. Without the wait the count could
    // be 0 just because nothing had arrived yet.
    QTest::qWait(200);
    QCOMPARE(m_recorder.requests().size(), 0);
    QCOMPARE(nav->top(), screen);
    QCOMPARE(screen->passcodeField()->text(), passcode); // fields kept
}

void TstRegistrationScreen::rightPasscodeCreatesCompanyAndShowsShell()
{
    auto nav = host(new LoginScreen);
    QPointer<RegistrationScreen> screen = openFromLogin(nav.get());
    const QString email = uniqueEmail();
    // Blanks around the passcode and after the password are trimmed; an empty
    // first name registers the owner as "Admin".
    fill(screen, {QString(), QString(), QStringLiteral("Gulf Build Manpower"), email, QStringLiteral("owner-pass "),
                  QStringLiteral(" 7342 "), QStringLiteral("+968 9111 2222")});
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    // Checked before the test waits for the answer: while the request runs, the disabled button
    // keeps a second click from sending the form again.
    QVERIFY(screen->isBusy());
    QVERIFY(!screen->createButton()->isEnabled());

    // The cast gives null while another screen is on top, so this polls until the shell has
    // replaced registration.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainShell *>(nav->top()), kRequestWaitMs);
    QCOMPARE(nav->depth(), 1); // neither registration nor login behind it
    auto *shell = qobject_cast<MainShell *>(nav->top());
    QCOMPARE(global::userName, QStringLiteral("Admin"));
    QCOMPARE(global::userType, 1);
    QVERIFY(global::dataId.startsWith(QStringLiteral("cm")));
    QCOMPARE(shell->titleText(), QStringLiteral("Gulf Build Manpower"));
    QCOMPARE(shell->avatar()->text(), QStringLiteral("A"));
    // The server chooses the data id, so the expected text is built from the global and not
    // written out.
    QCOMPARE(shell->subtitleText(), QStringLiteral("Company ID: ") + global::dataId + QStringLiteral(" • Role: Owner / Admin"));

    // The new owner signs in with the trimmed password.
    const HttpReply login = m_server->postJson(QStringLiteral("backend/api.php?action=login"),
                                               QJsonObject{{"emailid", email}, {"password", "owner-pass"}});
    QCOMPARE(login.object().value(QStringLiteral("success")).toBool(), true);
    QCOMPARE(login.object().value(QStringLiteral("user")).toObject().value(QStringLiteral("firstname")).toString(),
             QStringLiteral("Admin"));
}

void TstRegistrationScreen::refusedRegistrationShowsMessage()
{
    // A back end that refuses both addresses.
    m_recorder.on("/api/auth/register", ScriptableHttpServer::Response::json(R"({"error":"closed"})", 403));
    // This refusal comes with status 200 and is told by "success":false in the body. Its "no" ends
    // up in the message, while "closed" from the 403 above does not.
    m_recorder.on("/backend/api.php", ScriptableHttpServer::Response::json(R"({"success":false,"message":"no"})", 200));
    global::serverUrl = m_recorder.baseUrl();

    auto nav = host(new LoginScreen);
    RegistrationScreen *screen = openFromLogin(nav.get());
    fill(screen, {QStringLiteral("Amal"), QStringLiteral("Nasser"), QStringLiteral("Gulf Build"), uniqueEmail(),
                  QStringLiteral("pw"), QStringLiteral("7342"), {}});
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), kRequestWaitMs);

    // The fixed text, then the reason of the answer that decided.
    QCOMPARE(messageText(screen), QStringLiteral("Could not complete registration. Check server connection. The server said: no."));
    QCOMPARE(nav->top(), screen);
    QCOMPARE(screen->companyField()->text(), QStringLiteral("Gulf Build"));
    QVERIFY(screen->createButton()->isEnabled());
    // The passcode went only to the address that checks it.
    QCOMPARE(m_recorder.requestsTo("/api/auth/register").size(), 1);
    // first() needs a request in the list; QCOMPARE above has already left the test if there was
    // none.
    QVERIFY(!m_recorder.requestsTo("/api/auth/register").first().body.contains("passcode"));
}

void TstRegistrationScreen::keyboardFocusAndEnter()
{
    global::serverUrl = m_recorder.baseUrl();
    auto nav = host(new LoginScreen);
    // Qt reports a focus widget only for the active window, so the window is activated before the
    // screen opens and its focus is checked.
    QApplication::setActiveWindow(nav.get());
    QVERIFY(QTest::qWaitForWindowActive(nav.get()));
    RegistrationScreen *screen = openFromLogin(nav.get());
    QTRY_COMPARE(QApplication::focusWidget(), screen->firstNameField());

    // Enter in any field submits: here the form is incomplete.
    QTest::keyClicks(screen->firstNameField(), QStringLiteral("Amal"));
    QTest::keyClick(screen->firstNameField(), Qt::Key_Return);
    QCOMPARE(messageText(screen), QStringLiteral("Please fill all required fields."));
    fill(screen, {QStringLiteral("Amal"), {}, QStringLiteral("Gulf Build"), uniqueEmail(), QStringLiteral("pw"),
                  QStringLiteral("0000"), {}});
    // Key_Enter is the keypad key and Key_Return above the main one; both have to submit, and from
    // different fields.
    QTest::keyClick(screen->phoneField(), Qt::Key_Enter);
    QCOMPARE(messageText(screen), QStringLiteral("Invalid internal security passcode. Company setup denied."));
    QCOMPARE(m_recorder.requests().size(), 0);
}

void TstRegistrationScreen::retryAfterFailureSucceeds_data()
{
    QTest::addColumn<bool>("emailTaken");
    QTest::addColumn<QString>("firstPasscode");
    QTest::addColumn<QString>("firstMessage");
    // This row fails in the client before anything is sent; the next one has the right passcode
    // and fails at the server.
    QTest::newRow("wrong passcode") << false << "0000"
                                    << "Invalid internal security passcode. Company setup denied.";
    QTest::newRow("e-mail already registered") << true << "7342"
                                               << "Could not complete registration. Check server connection. "
                                                  "The server said: an account with this e-mail already exists.";
}

// The same form submitted again after a failure, as a user corrects it.
void TstRegistrationScreen::retryAfterFailureSucceeds()
{
    QFETCH(bool, emailTaken);
    QFETCH(QString, firstPasscode);
    QFETCH(QString, firstMessage);
    QString firstEmail = uniqueEmail();
    // Takes the address beforehand through the server itself, so the form's own registration meets
    // an existing account.
    if (emailTaken)
        QCOMPARE(m_server->registerCompany({}, firstEmail).reply.status, 200);
    auto nav = host(new LoginScreen);
    QPointer<RegistrationScreen> screen = openFromLogin(nav.get());
    fill(screen, {QStringLiteral("Amal"), QStringLiteral("Nasser"), QStringLiteral("Gulf Build"), firstEmail,
                  QStringLiteral("owner-pass"), firstPasscode, QStringLiteral("+968 9111 2222")});
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    // In the wrong-passcode row the screen is not busy after the click, so this passes at once.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), kRequestWaitMs);
    QVERIFY2(messageText(screen).startsWith(firstMessage), qPrintable(messageText(screen)));
    QCOMPARE(nav->top(), screen.data());

    const QString email = uniqueEmail();
    // Only the e-mail and the passcode are corrected; the names and the company compared below
    // have to survive from the first attempt.
    screen->emailField()->setText(email);
    screen->passcodeField()->setText(QStringLiteral("7342"));
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainShell *>(nav->top()), kRequestWaitMs);
    QCOMPARE(global::userEmail, email);
    QCOMPARE(global::userName, QStringLiteral("Amal Nasser"));
    QCOMPARE(global::userCompany, QStringLiteral("Gulf Build"));
    // The replaced screen may already be deleted or just be hidden; either will do.
    QVERIFY(screen.isNull() || !screen->isVisible());
}

CREWMARK_TEST_MAIN(TstRegistrationScreen)
#include "tst_registration_screen.moc"
