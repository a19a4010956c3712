// The session store when no protected storage can be reached: this program runs
// with a D-Bus session address that leads nowhere (see CMakeLists.txt). The
// remembered password then counts as absent on load, and a save stops at its
// password step with the keys before it written and the ones after it untouched.

#include "session/keychain.h"
#include "session/global.h"
#include "log_capture.h"
#include "preferences_fixture.h"
#include "session_test_support.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>
#include "test_program.h"

using namespace session_test;

class KeychainUnavailableTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readFailsInsteadOfFallingBackToAFile();
    void loadTreatsTheEntryAsAbsent();
    void loadStillTakesAPlainValue();
    void saveStopsAtThePasswordStep_data();
    void saveStopsAtThePasswordStep();

private:
    std::unique_ptr<PreferencesFixture> m_prefs;
};

void KeychainUnavailableTest::init()
{
    m_prefs = std::make_unique<PreferencesFixture>();
    global::resetSessionToInitial();
}

void KeychainUnavailableTest::cleanup()
{
    m_prefs.reset();
}

void KeychainUnavailableTest::readFailsInsteadOfFallingBackToAFile()
{
    QVERIFY(!QCoro::waitFor(Keychain::write(QStringLiteral("userpassword"), QStringLiteral("pw"))).isEmpty());
    QCOMPARE(int(protectedPassword().status), int(Keychain::Status::Failed));
}

void KeychainUnavailableTest::loadTreatsTheEntryAsAbsent()
{
    m_prefs->write(QJsonObject{{"useremailid", "a@b.co"}, {"username", "Name"}, {"usertype", 0}});
    LogCapture log;
    load();
    QCOMPARE(global::userPassword, QString());
    // The load went on past the password step.
    QCOMPARE(global::userName, QStringLiteral("Name"));
    QCOMPARE(global::userType, 0);
    QVERIFY(log.startingWith(QStringLiteral("Error loading settings: ")).isEmpty());
}

void KeychainUnavailableTest::loadStillTakesAPlainValue()
{
    m_prefs->write(QJsonObject{{"userpassword", "legacy"}});
    load();
    QCOMPARE(global::userPassword, QStringLiteral("legacy"));
}

void KeychainUnavailableTest::saveStopsAtThePasswordStep_data()
{
    QTest::addColumn<bool>("rememberMe");
    QTest::newRow("write the protected entry") << true;
    QTest::newRow("remove the protected entry") << false;
}

void KeychainUnavailableTest::saveStopsAtThePasswordStep()
{
    QFETCH(bool, rememberMe);
    const QJsonObject old{{"server", "https://old.example/"}, {"userid", 1}, {"useremailid", "old@b.co"},
                          {"userpassword", "legacy"}, {"username", "Old Name"}, {"usertype", 1},
                          {"rememberme", true}, {"theme_index", 2}};
    m_prefs->write(old);
    signIn();
    global::rememberMe = rememberMe;
    LogCapture log;
    save();
    QCOMPARE(log.startingWith(QStringLiteral("Error saving settings: ")).size(), 1);

    const QJsonObject now = m_prefs->read();
    // Steps before the password: written.
    QCOMPARE(now.value("server"), QJsonValue("https://crewmark.agency.example/"));
    QCOMPARE(now.value("userid"), QJsonValue(41));
    QCOMPARE(now.value("useremailid"), QJsonValue("owner@agency.example"));
    // The password step and every later one: the old stored values, nothing lost.
    QCOMPARE(now.value("userpassword"), QJsonValue("legacy"));
    QCOMPARE(now.value("username"), QJsonValue("Old Name"));
    QCOMPARE(now.value("usertype"), QJsonValue(1));
    QCOMPARE(now.value("theme_index"), QJsonValue(2));
    QVERIFY(!now.contains("dataid"));
    // Memory untouched.
    QCOMPARE(global::dataId, QStringLiteral("cmabc123def456_"));
}

static int runTests(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    KeychainUnavailableTest test;
    return QTest::qExec(&test, argc, argv);
}

CREWMARK_TEST_RUNNER(runTests)

#include "tst_keychain_unavailable.moc"
