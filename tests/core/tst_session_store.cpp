// Load, save and clear of the session store against the real preferences file and
// the real Secret Service (gnome-keyring in the private D-Bus session of
// scripts/test-services). A keychain that cannot be reached fails these tests.

#include "session/keychain.h"
#include "session/global.h"
#include "log_capture.h"
#include "preferences_fixture.h"
#include "session_test_support.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>
#include "test_program.h"

using namespace session_test;

// Runs load(), save() and clear() and compares what they leave in three places: the session
// globals, the preferences file and the protected password entry. init() gives each test a new
// fixture, no password entry and initial globals; a test then stores values or calls signIn(),
// makes the call under test and checks all places it could have touched. Failures are observed
// through LogCapture as a single line with a fixed prefix. The globals and the keychain entry
// outlive a test function, so they have to be reset around each one.
class SessionStoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keychainIsReachable();
    void firstStartGivesInitialValues();
    void loadReadsEveryKey();
    void textUnderUseridStopsTheLoadAtThatStep();
    void corruptFileStopsTheLoadAtTheStart();
    void saveWritesEveryKeyWithItsKind();
    void saveWithoutRememberMeRemovesThePassword();
    void plainPasswordIsReadAndMigratedOnSave();
    void protectedEntryWinsOverPlainValue();
    void readOnlyFileStopsTheSaveAtTheFirstWrite();
    void corruptFileStopsTheSaveAndIsKept();
    void clearRemovesOnlyTheSignInKeys();
    void failedClearEmptiesNothing();
    void signedOutSettingsSurviveARestart();

private:
    // Replaced in init() and dropped in cleanup(), so it lives for one test function. It is still
    // null in initTestCase(), which Qt Test runs before the first init().
    std::unique_ptr<PreferencesFixture> m_prefs;
};

// Guards the keychain entries that the tests overwrite and delete: the service name must carry the
// test prefix before one is touched. Qt Test runs no test function when initTestCase() fails, so
// init() never gets to remove a password kept under another service name.
void SessionStoreTest::initTestCase()
{
    QVERIFY(Keychain::serviceName().startsWith(QStringLiteral("Varnel Crewmark (test ")));
}

void SessionStoreTest::init()
{
    m_prefs = std::make_unique<PreferencesFixture>();
    // Removing an entry that does not exist must also return an empty string, as cleanup() has
    // normally removed it already. Any other result ends init() here, and Qt Test then skips the
    // test function.
    QCOMPARE(QCoro::waitFor(Keychain::remove(QStringLiteral("userpassword"))), QString());
    global::resetSessionToInitial();
}

void SessionStoreTest::cleanup()
{
    // The result is ignored because init() repeats the removal and checks it. This call matters
    // after the last test, which no further init() follows.
    QCoro::waitFor(Keychain::remove(QStringLiteral("userpassword")));
    m_prefs.reset();
}

void SessionStoreTest::keychainIsReachable()
{
    // Without a Secret Service every other test here would prove nothing: fail.
    QCOMPARE(QCoro::waitFor(Keychain::write(QStringLiteral("userpassword"), QStringLiteral("probe"))), QString());
    const Keychain::Read read = protectedPassword();
    QCOMPARE(int(read.status), int(Keychain::Status::Found));
    QCOMPARE(read.value, QStringLiteral("probe"));
    // Looks the value up a second time without going through Keychain::Read, so a write and a read
    // that merely agree with each other are not enough.
    QCOMPARE(secretServiceLookup(), std::optional<QString>(QStringLiteral("probe")));
}

// Loading with nothing stored is a normal start and logs no error. A missing usertype gives 1 and
// a missing rememberme gives true, so a load that fell back to zero or false would fail here.
void SessionStoreTest::firstStartGivesInitialValues()
{
    LogCapture log;
    load();
    QCOMPARE(global::serverUrl, QStringLiteral("http://127.0.0.1:8470/"));
    QCOMPARE(global::userId, 0);
    QCOMPARE(global::userEmail, QString());
    QCOMPARE(global::userPassword, QString());
    QCOMPARE(global::dataId, QString());
    QCOMPARE(global::userType, 1);
    QCOMPARE(global::rememberMe, true);
    QCOMPARE(global::themeNotifier.value(), 0);
    QCOMPARE(global::currencyCode, QStringLiteral("OMR"));
    QCOMPARE(global::gatewayPrefix, QStringLiteral("backend/"));
    QCOMPARE(global::registrationPasscode, QStringLiteral("7342"));
    QVERIFY(log.startingWith(QStringLiteral("Error loading settings: ")).isEmpty());
}

// Stored values differ from the initial ones where a mix-up is likely: usertype is 0 against 1,
// rememberme is false against true. A load that took a stored 0 or false for a missing key would
// keep the initial value and fail.
void SessionStoreTest::loadReadsEveryKey()
{
    m_prefs->write(QJsonObject{
        {"server", "https://h.example/"}, {"userid", 9}, {"useremailid", "a@b.co"},
        {"username", "Name"}, {"usercompany", "Company"}, {"dataid", "cmx_"}, {"accesscode", "1234"},
        {"usertype", 0}, {"rememberme", false}, {"theme_index", 12}});
    QCOMPARE(QCoro::waitFor(Keychain::write(QStringLiteral("userpassword"), QStringLiteral("pw"))), QString());
    // Connected before load() so that it sees the step from 0 to 12. One load has to signal one
    // change.
    QSignalSpy themeSpy(&global::themeNotifier, &global::ThemeNotifier::changed);
    load();
    QCOMPARE(global::serverUrl, QStringLiteral("https://h.example/"));
    QCOMPARE(global::userId, 9);
    QCOMPARE(global::userEmail, QStringLiteral("a@b.co"));
    QCOMPARE(global::userPassword, QStringLiteral("pw"));
    QCOMPARE(global::userName, QStringLiteral("Name"));
    QCOMPARE(global::userCompany, QStringLiteral("Company"));
    QCOMPARE(global::dataId, QStringLiteral("cmx_"));
    QCOMPARE(global::accessCode, QStringLiteral("1234"));
    QCOMPARE(global::userType, 0); // only a missing key gives 1
    QCOMPARE(global::rememberMe, false);
    QCOMPARE(global::themeNotifier.value(), 12); // kept as stored; getTheme maps it to 0
    QCOMPARE(themeSpy.count(), 1);
}

// The userid is stored as the text "12", which load() neither converts to 12 nor skips. The server
// is read before it and is taken over; the later keys keep their initial values, so userType stays
// 1 although 0 is stored, and the theme stays 0 although 3 is stored.
void SessionStoreTest::textUnderUseridStopsTheLoadAtThatStep()
{
    m_prefs->write(QJsonObject{{"server", "https://h.example/"}, {"userid", "12"}, {"useremailid", "a@b.co"},
                               {"dataid", "cmx_"}, {"usertype", 0}, {"theme_index", 3}});
    LogCapture log;
    load();
    QCOMPARE(global::serverUrl, QStringLiteral("https://h.example/"));
    QCOMPARE(global::userId, 0);
    QCOMPARE(global::userEmail, QString());
    QCOMPARE(global::dataId, QString());
    QCOMPARE(global::userType, 1);
    QCOMPARE(global::themeNotifier.value(), 0);
    const auto errors = log.startingWith(QStringLiteral("Error loading settings: "));
    // A failed comparison returns from the test, so errors.first() below is not reached with an
    // empty list.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("\"userid\"")), qPrintable(errors.first()));
}

// The text breaks off after a complete server pair, yet serverUrl keeps its initial value: the
// file has to parse as a whole before the first key is taken from it.
void SessionStoreTest::corruptFileStopsTheLoadAtTheStart()
{
    m_prefs->writeRaw("{\"server\": \"https://h.example/\", \"userid\": ");
    LogCapture log;
    load();
    QCOMPARE(global::serverUrl, QStringLiteral("http://127.0.0.1:8470/"));
    QCOMPARE(global::userEmail, QString());
    QCOMPARE(global::userType, 1);
    QCOMPARE(log.startingWith(QStringLiteral("Error loading settings: ")).size(), 1);
}

void SessionStoreTest::saveWritesEveryKeyWithItsKind()
{
    signIn();
    // Differs from the initial OMR so that the reload below can tell: a currency that had been
    // saved would come back as AED.
    global::currencyCode = QStringLiteral("AED");
    LogCapture log;
    save();
    QVERIFY(log.startingWith(QStringLiteral("Error saving settings: ")).isEmpty());

    const QJsonObject saved = m_prefs->read();
    const QJsonObject expected{
        {"server", "https://crewmark.agency.example/"}, {"userid", 41}, {"useremailid", "owner@agency.example"},
        {"username", "Salim Al Harthy"}, {"usercompany", "Harthy Manpower LLC"}, {"dataid", "cmabc123def456_"},
        {"accesscode", "8800"}, {"usertype", 0}, {"rememberme", true}, {"theme_index", 5}};
    // Comparing whole objects catches a missing key, an additional one and a wrong kind, such as
    // the text "41" in place of the number 41.
    QCOMPARE(saved, expected); // no password, currency, gateway prefix or passcode in the file
    // Searches the raw bytes for part of the password, so it is found under any key.
    QVERIFY(!m_prefs->readRaw().contains("s3cret"));
    QCOMPARE(protectedPassword().value, QStringLiteral("s3cret pass"));
    QCOMPARE(secretServiceLookup(), std::optional<QString>(QStringLiteral("s3cret pass")));

    // And back: a fresh process start reads what was saved.
    global::resetSessionToInitial();
    load();
    QCOMPARE(global::userEmail, QStringLiteral("owner@agency.example"));
    QCOMPARE(global::userPassword, QStringLiteral("s3cret pass"));
    QCOMPARE(global::userType, 0);
    QCOMPARE(global::themeNotifier.value(), 5);
    QCOMPARE(global::currencyCode, QStringLiteral("OMR"));
}

void SessionStoreTest::saveWithoutRememberMeRemovesThePassword()
{
    signIn();
    save();
    QCOMPARE(int(protectedPassword().status), int(Keychain::Status::Found));
    // Adds a plain copy, so that the next save has two passwords to remove. The lambda reads the
    // file before write() starts and passes the other saved keys on unchanged.
    m_prefs->write([this] {
        QJsonObject o = m_prefs->read();
        o.insert("userpassword", "left plain");
        return o;
    }());

    // The password is still in memory at this point, so save() has to decide by this flag and not
    // by whether there is a password.
    global::rememberMe = false;
    save();
    QCOMPARE(int(protectedPassword().status), int(Keychain::Status::Absent));
    QVERIFY(!m_prefs->read().contains(QStringLiteral("userpassword")));
    QCOMPARE(m_prefs->read().value(QStringLiteral("rememberme")), QJsonValue(false));

    global::resetSessionToInitial();
    load();
    QCOMPARE(global::userPassword, QString());
    QCOMPARE(global::rememberMe, false);
}

// With no protected entry, load() falls back to the plain key. The file has no rememberme, so the
// flag is at its initial true and save() moves the password into the keychain; with false it would
// drop it from both places.
void SessionStoreTest::plainPasswordIsReadAndMigratedOnSave()
{
    m_prefs->write(QJsonObject{{"useremailid", "a@b.co"}, {"userpassword", "legacy pw"}, {"dataid", "cmx_"}});
    load();
    QCOMPARE(global::userPassword, QStringLiteral("legacy pw"));
    // Reading alone changes nothing stored.
    QVERIFY(m_prefs->read().contains(QStringLiteral("userpassword")));
    QCOMPARE(int(protectedPassword().status), int(Keychain::Status::Absent));

    save();
    QCOMPARE(protectedPassword().value, QStringLiteral("legacy pw"));
    QVERIFY(!m_prefs->read().contains(QStringLiteral("userpassword")));
    QVERIFY(!m_prefs->readRaw().contains("legacy"));
}

// The two places hold different passwords, which shows the order of preference: the plain value
// counts when the protected entry is absent, not when both exist.
void SessionStoreTest::protectedEntryWinsOverPlainValue()
{
    m_prefs->write(QJsonObject{{"userpassword", "old plain"}});
    QCOMPARE(QCoro::waitFor(Keychain::write(QStringLiteral("userpassword"), QStringLiteral("protected"))), QString());
    load();
    QCOMPARE(global::userPassword, QStringLiteral("protected"));
}

void SessionStoreTest::readOnlyFileStopsTheSaveAtTheFirstWrite()
{
    // Both values differ from those signIn() sets, with theme_index 1 against 5, so even a partial
    // write would change the bytes compared below.
    m_prefs->write(QJsonObject{{"server", "https://old.example/"}, {"theme_index", 1}});
    const QByteArray before = m_prefs->readRaw();
    signIn();
    LogCapture log;
    {
        // The inner block limits the read-only state to the save itself.
        ReadOnlyFile readOnly(m_prefs->path());
        save();
    }
    QCOMPARE(log.startingWith(QStringLiteral("Error saving settings: ")).size(), 1);
    QCOMPARE(m_prefs->readRaw(), before);
    // Stopped before the password step, and memory is untouched.
    QCOMPARE(int(protectedPassword().status), int(Keychain::Status::Absent));
    QCOMPARE(global::userEmail, QStringLiteral("owner@agency.example"));
    QCOMPARE(global::userPassword, QStringLiteral("s3cret pass"));
}

// A file that cannot be parsed is not replaced by a new object, since that would destroy whatever
// it held. save() therefore has to fail on the existing content before it writes anything.
void SessionStoreTest::corruptFileStopsTheSaveAndIsKept()
{
    m_prefs->writeRaw("not json");
    signIn();
    LogCapture log;
    save();
    QCOMPARE(log.startingWith(QStringLiteral("Error saving settings: ")).size(), 1);
    QCOMPARE(m_prefs->readRaw(), QByteArray("not json"));
    QCOMPARE(int(protectedPassword().status), int(Keychain::Status::Absent));
}

void SessionStoreTest::clearRemovesOnlyTheSignInKeys()
{
    signIn();
    save();
    LogCapture log;
    clear();
    QVERIFY(log.startingWith(QStringLiteral("Error clearing session: ")).isEmpty());

    const QJsonObject kept = m_prefs->read();
    QVERIFY(!kept.contains(QStringLiteral("useremailid")));
    QVERIFY(!kept.contains(QStringLiteral("dataid")));
    QVERIFY(!kept.contains(QStringLiteral("userpassword")));
    // These eight keys are settings and profile data that a sign-out leaves in the file; QVERIFY2
    // prints the key that is missing.
    for (const char *key : {"server", "userid", "username", "usercompany", "accesscode", "usertype", "rememberme", "theme_index"})
        QVERIFY2(kept.contains(QLatin1String(key)), key);
    QCOMPARE(int(protectedPassword().status), int(Keychain::Status::Absent));

    QCOMPARE(global::userEmail, QString());
    QCOMPARE(global::userPassword, QString());
    QCOMPARE(global::dataId, QString());
    // Memory follows the same split as the file: the name, the id and the theme stay.
    QCOMPARE(global::userName, QStringLiteral("Salim Al Harthy"));
    QCOMPARE(global::userId, 41);
    QCOMPARE(global::themeNotifier.value(), 5);
}

// Memory may be emptied once the stored values are gone, not before. Otherwise a failed clear
// would look like a sign-out until the next load brought the old sign-in back. The protected entry
// must also survive, so the file error has to stop clear() before it removes the password.
void SessionStoreTest::failedClearEmptiesNothing()
{
    signIn();
    save();
    LogCapture log;
    {
        ReadOnlyFile readOnly(m_prefs->path());
        clear();
    }
    QCOMPARE(log.startingWith(QStringLiteral("Error clearing session: ")).size(), 1);
    QCOMPARE(global::userEmail, QStringLiteral("owner@agency.example"));
    QCOMPARE(global::userPassword, QStringLiteral("s3cret pass"));
    QCOMPARE(global::dataId, QStringLiteral("cmabc123def456_"));
    QVERIFY(m_prefs->read().contains(QStringLiteral("useremailid")));
    QCOMPARE(int(protectedPassword().status), int(Keychain::Status::Found));
}

void SessionStoreTest::signedOutSettingsSurviveARestart()
{
    signIn();
    save();
    clear();
    // Stands for the restart. Without it the values left in memory would satisfy the checks even
    // if load() read nothing.
    global::resetSessionToInitial();
    load();
    QCOMPARE(global::serverUrl, QStringLiteral("https://crewmark.agency.example/"));
    QCOMPARE(global::userName, QStringLiteral("Salim Al Harthy"));
    QCOMPARE(global::userCompany, QStringLiteral("Harthy Manpower LLC"));
    QCOMPARE(global::themeNotifier.value(), 5);
    QCOMPARE(global::userEmail, QString());
    QCOMPARE(global::userPassword, QString());
}

static int runTests(int argc, char **argv)
{
    // Comes first so that QStandardPaths already gives its test locations when a path is first
    // asked for.
    QStandardPaths::setTestModeEnabled(true);
    // Has to exist before the tests run, because QCoro::waitFor() spins an event loop.
    QCoreApplication app(argc, argv);
    SessionStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

CREWMARK_TEST_RUNNER(runTests)

#include "tst_session_store.moc"
