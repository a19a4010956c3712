// The root: the first screen it opens, how a theme change restyles the running
// window without touching the navigation, and the moment its first frame is drawn.

#include "session/global.h"
#include "preferences_fixture.h"
#include "root/first_frame.h"
#include "root/navigator.h"
#include "root/varnel_labour_app.h"
#include "screens/signin/login_screen.h"
#include "screens/shell/main_shell.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

#include <QCoro/QCoroTask>
#include "test_program.h"

class RootTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstScreen_data();
    void firstScreen();
    void switchesOnSignInAndOut();
    void startsInTheSavedTheme();
    void themeChangeRestylesInPlace();
    void firstFrameFollowsThePaint();
    void firstFrameOfAnExposedWindowAtOnce();

private:
    std::unique_ptr<PreferencesFixture> m_prefs;
};

void RootTest::init()
{
    m_prefs = std::make_unique<PreferencesFixture>();
    global::resetSessionToInitial();
    // Nothing listens here: a screen that loads data gets its failure at once.
    global::serverUrl = QStringLiteral("http://127.0.0.1:9/");
}

void RootTest::firstScreen_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("dataId");
    QTest::addColumn<bool>("shell");
    QTest::newRow("signed in") << "owner@agency.example" << "cmx_" << true;
    QTest::newRow("e-mail only") << "owner@agency.example" << "" << false;
    QTest::newRow("data id only") << "" << "cmx_" << false;
    QTest::newRow("neither") << "" << "" << false;
}

void RootTest::firstScreen()
{
    QFETCH(QString, email);
    QFETCH(QString, dataId);
    QFETCH(bool, shell);
    global::userEmail = email;
    global::dataId = dataId;
    VarnelLabourApp root;
    QCOMPARE(root.navigator()->depth(), 1);
    QCOMPARE(qobject_cast<MainShell *>(root.navigator()->top()) != nullptr, shell);
    QCOMPARE(qobject_cast<LoginScreen *>(root.navigator()->top()) != nullptr, !shell);
}

void RootTest::switchesOnSignInAndOut()
{
    global::userEmail = QStringLiteral("owner@agency.example");
    global::dataId = QStringLiteral("cmx_");
    VarnelLabourApp root;
    Navigator *nav = root.navigator();
    QPointer<MainShell> shell = qobject_cast<MainShell *>(nav->top());
    QVERIFY(shell);

    emit shell->signedOut();
    auto *login = qobject_cast<LoginScreen *>(nav->top());
    QVERIFY(login);
    QCOMPARE(nav->depth(), 1);
    QTRY_VERIFY(!shell);

    // Registration on top of the login screen: a sign-in still ends in the shell alone.
    login->_openRegistration();
    QCOMPARE(nav->depth(), 2);
    nav->pop();
    QCOMPARE(nav->top(), login);
    emit login->signedIn();
    QVERIFY(qobject_cast<MainShell *>(nav->top()));
    QCOMPARE(nav->depth(), 1);
}

void RootTest::startsInTheSavedTheme()
{
    global::themeNotifier.setValue(8);
    VarnelLabourApp root;
    QCOMPARE(qApp->styleSheet(), AppTheme::getTheme(8).styleSheet);
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor::fromRgba(0xFFF1F5F9));
    global::themeNotifier.setValue(12); // out of range: the default theme
    QCOMPARE(qApp->styleSheet(), AppTheme::getTheme(0).styleSheet);
}

void RootTest::themeChangeRestylesInPlace()
{
    QWidget window;
    auto *root = new VarnelLabourApp(&window);
    window.resize(800, 600);
    root->resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Some state on the screen that is showing.
    auto *pushed = new QLineEdit;
    pushed->setText(QStringLiteral("typed text"));
    root->navigator()->push(pushed);
    QWidget *top = root->navigator()->top();

    QCoro::waitFor(changeTheme(3));
    // The cross-fade overlay covers the window while the new style shows beneath.
    auto *overlay = window.findChild<QLabel *>(QStringLiteral("themeCrossFade"));
    QVERIFY(overlay);
    QVERIFY(!overlay->pixmap().isNull());
    QCOMPARE(qApp->styleSheet(), AppTheme::getTheme(3).styleSheet);
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor::fromRgba(0xFFF59E0B));

    // Navigation and state stay.
    QCOMPARE(root->navigator()->depth(), 2);
    QCOMPARE(root->navigator()->top(), top);
    QCOMPARE(pushed->text(), QStringLiteral("typed text"));

    // The fade ends and takes the overlay with it.
    QTRY_VERIFY_WITH_TIMEOUT(!window.findChild<QLabel *>(QStringLiteral("themeCrossFade")), 10000);
}

namespace {
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};
} // namespace

void RootTest::firstFrameFollowsThePaint()
{
    PaintCounter window;
    window.resize(320, 200);
    int calls = 0;
    int paintsAtCall = -1;
    FirstFrame::notify(&window, [&] {
        ++calls;
        paintsAtCall = window.paints;
    });
    QCOMPARE(calls, 0); // not before the window is shown
    window.show();
    QCOMPARE(calls, 0); // show() alone draws nothing yet
    QTRY_COMPARE(calls, 1);
    QVERIFY(paintsAtCall > 0);

    // Later exposes do not call again.
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QCOMPARE(calls, 1);
}

void RootTest::firstFrameOfAnExposedWindowAtOnce()
{
    QWidget window;
    window.resize(320, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int calls = 0;
    FirstFrame::notify(&window, [&] { ++calls; });
    QCOMPARE(calls, 1);
}

static int runTests(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    RootTest test;
    return QTest::qExec(&test, argc, argv);
}

CREWMARK_TEST_RUNNER(runTests)

#include "tst_root.moc"
