/*
 * Drives the login screen inside a real navigation window, mostly against one demo server process
 * shared by the whole run. The validation cases use a recording server instead, which shows
 * whether a request was sent. The session lives in globals, so it is reset around each test, and a
 * test that needs other values sets them before it builds the screen. Sign-in ends asynchronously:
 * tests start it by click or key, then wait for the busy state to end or for another screen to
 * reach the top.
 */
#include "screen_fixture.h"
#include "scriptable_http_server.h"
#include "server_process.h"

#include "screens/signin/login_screen.h"
#include "screens/shell/main_shell.h"
#include "screens/signin/registration_screen.h"
#include "ui/busy_button.h"
#include "ui/card_scroller.h"
#include "theme/app_theme.h"
#include "ui/progress_circle.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTcpServer>
#include "test_program.h"

using namespace screen_test;

// Qt Test calls these slots by name: initTestCase once, then init and cleanup around every test
// function and around each row that its _data slot supplies.
class TstLoginScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void validationBeforeAnyRequest_data();
    void validationBeforeAnyRequest();
    void wrongPasswordShowsServerMessage();
    void unreachableServerSaysSo();
    void rightPasswordReplacesLoginByShell();
    void signInEndingUnderRegistrationShowsShell();
    void fieldsStartFromSessionAndFocus();
    void eyeButtonShowsPassword();
    void hiddenPasswordsShowBullets();
    void registrationOnTopKeepsFields();
    void cardWidthFollowsWindow();

private:
    // Started once in initTestCase and kept until the test object goes, so all sign-ins talk to
    // the same process.
    std::unique_ptr<ServerProcess> m_server;
    // Listens for the whole run and is emptied by init, so a request count always starts from 0.
    ScriptableHttpServer m_recorder;
};

// A failed check here makes Qt Test skip the test functions, so none of them runs without its
// servers.
void TstLoginScreen::initTestCase()
{
    isolateSettings();
    m_server = std::make_unique<ServerProcess>(QStringList{QStringLiteral("--demo")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    QVERIFY(m_recorder.listen());
}

// The address is set after the reset, so it is the demo server's whatever the reset leaves there.
void TstLoginScreen::init()
{
    global::resetSessionToInitial();
    global::serverUrl = m_server->baseUrl();
    m_recorder.clear();
}

void TstLoginScreen::cleanup()
{
    global::resetSessionToInitial();
}

// Fields count as empty once trimmed, so three spaces as password give the same message as no
// password.
void TstLoginScreen::validationBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    const QString both = QStringLiteral("Please enter both email and password.");
    const QString valid = QStringLiteral("Please enter a valid email address.");
    QTest::newRow("both empty") << "" << "" << both;
    QTest::newRow("password only spaces") << "demo@varnel-crewmark.om" << "   " << both;
    QTest::newRow("email only spaces") << "  " << "secret" << both;
    // Empty fields are reported before a malformed e-mail.
    QTest::newRow("bad email and no password") << "not-an-email" << "" << both;
    // The e-mail check wants a dot in the part after the at sign.
    QTest::newRow("no dot after at") << "owner@agency" << "secret" << valid;
    QTest::newRow("plus in local part") << "a+b@agency.com" << "secret" << valid;
}

// The message is read straight after the click, without waiting: validation has to finish inside
// the click handler.
void TstLoginScreen::validationBeforeAnyRequest()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, message);
    global::serverUrl = m_recorder.baseUrl(); // anything sent would be recorded here

    auto *login = new LoginScreen;
    auto nav = host(login);
    login->emailField()->setText(email);
    login->passwordField()->setText(password);
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);

    QCOMPARE(messageText(login), message);
    QVERIFY(!login->isBusy());
    // Gives a request sent by mistake time to arrive; without the wait the count could be 0 simply
    // because it was read too early.
    QTest::qWait(200);
    QCOMPARE(m_recorder.requests().size(), 0);
    QCOMPARE(nav->top(), login);
}

void TstLoginScreen::wrongPasswordShowsServerMessage()
{
    auto *login = new LoginScreen;
    auto nav = host(login);
    login->emailField()->setText(QStringLiteral("demo@varnel-crewmark.om"));
    login->passwordField()->setText(QStringLiteral("wrong-password"));
    // Enter in the password field signs in, like the button.
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    // Busy has to be set within the key press itself. Otherwise the wait below would succeed at
    // once, before any answer came.
    QVERIFY(login->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!login->isBusy(), kRequestWaitMs);

    QVERIFY(messageText(login).startsWith(QStringLiteral("Invalid email or password")));
    QCOMPARE(nav->top(), login);
    // A refused sign-in must leave no trace in the session.
    QVERIFY(global::dataId.isEmpty());
    // The caption is blank while busy, so both the enabled state and the text have to come back
    // for a second try.
    QVERIFY(login->signInButton()->isEnabled());
    QCOMPARE(login->signInButton()->text(), QStringLiteral("Sign In to Portal"));
}

// Gets a port that refuses connections by letting the system pick a free one, then closing the
// listener before the screen uses the address.
void TstLoginScreen::unreachableServerSaysSo()
{
    // Nothing listens there: every address is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // The port is read before close(), because a QTcpServer that no longer listens reports port 0.
    global::serverUrl = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();

    auto *login = new LoginScreen;
    auto nav = host(login);
    login->emailField()->setText(QStringLiteral("demo@varnel-crewmark.om"));
    login->passwordField()->setText(QStringLiteral("crewmark-demo"));
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!login->isBusy(), kRequestWaitMs);
    QVERIFY2(messageText(login).startsWith(QStringLiteral("The server cannot be reached")), qPrintable(messageText(login)));
    QCOMPARE(nav->top(), login);
}

void TstLoginScreen::rightPasswordReplacesLoginByShell()
{
    // Guarded pointer, because the switch to the shell deletes the login screen; it turns null
    // then, which is checked below.
    QPointer<LoginScreen> login = new LoginScreen;
    auto nav = host(login);
    // The spaces around the address must be trimmed before it is sent and stored: the session ends
    // up with the bare address.
    login->emailField()->setText(QStringLiteral("  demo@varnel-crewmark.om "));
    login->passwordField()->setText(QStringLiteral("crewmark-demo"));
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);

    // Busy: disabled, the progress circle in place of the caption.
    QVERIFY(login->isBusy());
    QVERIFY(!login->signInButton()->isEnabled());
    QVERIFY(login->signInButton()->text().isEmpty());
    QVERIFY(login->signInButton()->findChild<ProgressCircle *>()->isVisible());
    // A second click while busy starts nothing more.
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainShell *>(nav->top()), kRequestWaitMs);
    QCOMPARE(nav->depth(), 1); // no way back to the login screen
    QTRY_VERIFY(!login);
    QCOMPARE(global::dataId, QStringLiteral("cmdemo_"));
    QCOMPARE(global::userEmail, QStringLiteral("demo@varnel-crewmark.om"));
    // Popping the only screen must leave it in place, so the shell is still on top afterwards.
    nav->pop();
    QVERIFY(qobject_cast<MainShell *>(nav->top()));
}

// The answer arrives while the login screen is covered. The shell must still replace the whole
// history, not just the top screen: depth goes from 2 to 1 and both old screens are deleted.
void TstLoginScreen::signInEndingUnderRegistrationShowsShell()
{
    QPointer<LoginScreen> login = new LoginScreen;
    auto nav = host(login);
    login->emailField()->setText(QStringLiteral("demo@varnel-crewmark.om"));
    login->passwordField()->setText(QStringLiteral("crewmark-demo"));
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);
    QVERIFY(login->isBusy());
    // The link still works while busy: registration covers the login screen.
    QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("createCompanyLink")), Qt::LeftButton);
    QPointer<QWidget> registration = qobject_cast<RegistrationScreen *>(nav->top());
    QVERIFY(registration);

    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainShell *>(nav->top()), kRequestWaitMs);
    QCOMPARE(nav->depth(), 1);
    QTRY_VERIFY(!login && !registration);
}

void TstLoginScreen::fieldsStartFromSessionAndFocus()
{
    global::userEmail = QStringLiteral("saved@agency.example");
    global::userPassword = QStringLiteral("remembered");
    auto *login = new LoginScreen;
    auto nav = host(login);
    QCOMPARE(login->emailField()->text(), QStringLiteral("saved@agency.example"));
    QCOMPARE(login->passwordField()->text(), QStringLiteral("remembered"));
    QCOMPARE(login->passwordField()->echoMode(), QLineEdit::Password);

    // Qt reports a focus widget only for the active window, so the window is activated before the
    // focus is read.
    QApplication::setActiveWindow(nav.get());
    QVERIFY(QTest::qWaitForWindowActive(nav.get()));
    QTRY_COMPARE(QApplication::focusWidget(), login->emailField());
    // One Tab must go from the e-mail straight to the password, with nothing focusable in between.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), login->passwordField());
}

void TstLoginScreen::eyeButtonShowsPassword()
{
    auto *login = new LoginScreen;
    auto nav = host(login);
    auto *eye = login->findChild<QAction *>(QStringLiteral("passwordEye"));
    QVERIFY(eye);
    QVERIFY(login->isPasswordHidden());
    eye->trigger();
    QVERIFY(!login->isPasswordHidden());
    QCOMPARE(login->passwordField()->echoMode(), QLineEdit::Normal);
    eye->trigger();
    QVERIFY(login->isPasswordHidden());
}

void TstLoginScreen::hiddenPasswordsShowBullets()
{
    // The password character is asked of the field's style, which the application style sheet can
    // change, so the check needs the sheet in force.
    qApp->setStyleSheet(AppTheme::current().styleSheet);
    auto *login = new LoginScreen;
    auto nav = host(login);
    // Registration goes on top while the login screen stays alive beneath it, so the fields of
    // both can be examined in one loop.
    login->_openRegistration();
    auto *registration = qobject_cast<RegistrationScreen *>(nav->top());
    QVERIFY(registration);
    for (QLineEdit *field : {login->passwordField(), registration->passwordField(), registration->passcodeField()}) {
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field), 0x2022);
    }
    // The style sheet belongs to the application and outlives the test, and cleanup resets only
    // the session.
    qApp->setStyleSheet(QString());
}

void TstLoginScreen::registrationOnTopKeepsFields()
{
    auto *login = new LoginScreen;
    auto nav = host(login);
    login->emailField()->setText(QStringLiteral("typed@agency.example"));
    login->passwordField()->setText(QStringLiteral("typed-secret"));
    auto *link = login->findChild<QPushButton *>(QStringLiteral("createCompanyLink"));
    QVERIFY(link);
    // Enter on the focused link follows it.
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Return);
    QTRY_COMPARE(nav->depth(), 2);
    auto *registration = qobject_cast<RegistrationScreen *>(nav->top());
    QVERIFY(registration);

    QTest::mouseClick(registration->findChild<QAbstractButton *>(QStringLiteral("backButton")), Qt::LeftButton);
    QCOMPARE(nav->depth(), 1);
    // The same object is expected, not merely another login screen: what was typed survives
    // because the screen was never rebuilt.
    QCOMPARE(nav->top(), login);
    QCOMPARE(login->emailField()->text(), QStringLiteral("typed@agency.example"));
    QCOMPARE(login->passwordField()->text(), QStringLiteral("typed-secret"));
}

// Above 900 pixels the card has a fixed width of 460; from 900 down it is the window width less
// 48. Widths 901 and 900 pin the boundary: 460 on one side, 852 on the other, and 752 at a width
// of 800.
void TstLoginScreen::cardWidthFollowsWindow()
{
    auto *login = new LoginScreen;
    auto nav = host(login, {1000, 720});
    QTRY_COMPARE(login->card()->width(), 460);
    nav->resize(901, 720);
    QTRY_COMPARE(login->card()->width(), 460);
    nav->resize(900, 720);
    QTRY_COMPARE(login->card()->width(), 900 - 48);
    nav->resize(800, 720);
    QTRY_COMPARE(login->card()->width(), 800 - 48);
}

CREWMARK_TEST_MAIN(TstLoginScreen)
#include "tst_login_screen.moc"
