// intParse, isEmailValid, the installation settings and the typed preferences file.

#include "session/installation_settings.h"
#include "session/preferences_store.h"
#include "session/global.h"
#include "preferences_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include "test_program.h"

// Checks value parsing by tables, the installation settings by small files, and the preferences
// store by what really lands on disk. A method ending in _data fills the table, and its namesake
// runs once for each row. The path of the preferences file is shared by the whole process: a
// PreferencesFixture points it at a temporary folder while it lives, so it has to be created
// before a store is opened. The program also has a second role: with kWriterVariable set,
// runTests() becomes a writer that saves without end, which the kill test starts and ends.
class CoreHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void intParse_data();
    void intParse();
    void isEmailValid_data();
    void isEmailValid();

    void installationDefaultsWithoutFile();
    void installationFileOverridesSomeKeys();

    void storeKeepsKinds();
    void storeReportsKindMismatch_data();
    void storeReportsKindMismatch();
    void storeRejectsCorruptFile_data();
    void storeRejectsCorruptFile();
    void storeFailedWriteLeavesFileWhole();
    void storeSurvivesAKillDuringSaves();
    void storeIsReadableByItsOwnerOnly();
    void storeLivesInTheProductFolder();
};

void CoreHelpersTest::intParse_data()
{
    // The function has no separate sign of failure: whatever it cannot read as a whole number
    // gives 0, so an expected 0 in this table means refused.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("text 12") << QVariant(QStringLiteral("12")) << 12;
    QTest::newRow("blanks around 7") << QVariant(QStringLiteral(" 7 ")) << 7;
    QTest::newRow("fraction 12.5") << QVariant(12.5) << 0;
    // A double is refused even when it is whole; the kind of the variant counts, not just its
    // value.
    QTest::newRow("whole double 3.0") << QVariant(3.0) << 0;
    QTest::newRow("text abc") << QVariant(QStringLiteral("abc")) << 0;
    QTest::newRow("null") << QVariant() << 0;
    QTest::newRow("json null") << QVariant::fromValue(nullptr) << 0;
    QTest::newRow("integer") << QVariant(42) << 42;
    QTest::newRow("64-bit integer") << QVariant(qlonglong(-17)) << -17;
    QTest::newRow("plus sign") << QVariant(QStringLiteral("+5")) << 5;
    QTest::newRow("minus sign") << QVariant(QStringLiteral("-5")) << -5;
    // The prefix switches to base 16, 1 * 16 + 15 = 31, and a sign may stand before it, as the
    // next row shows.
    QTest::newRow("hex") << QVariant(QStringLiteral("0x1F")) << 31;
    QTest::newRow("negative hex") << QVariant(QStringLiteral("-0x10")) << -16;
    QTest::newRow("text with point") << QVariant(QStringLiteral("3.0")) << 0;
    QTest::newRow("two signs") << QVariant(QStringLiteral("+-3")) << 0;
    QTest::newRow("inner blank") << QVariant(QStringLiteral("1 2")) << 0;
    QTest::newRow("empty text") << QVariant(QString()) << 0;
    // True does not count as 1.
    QTest::newRow("yes/no") << QVariant(true) << 0;
    // 99999999999 is beyond the largest int, 2147483647. The answer is 0, neither cut to the limit
    // nor wrapped around.
    QTest::newRow("too large") << QVariant(QStringLiteral("99999999999")) << 0;
    // As decoded from a JSON reply.
    const QJsonArray decoded = QJsonDocument::fromJson("[12, 12.5, \"12\"]").array();
    // Since a double of 3.0 is refused above, this row passes only because Qt turns a whole JSON
    // number into an integer variant; 12.5 in the next row stays a double.
    QTest::newRow("JSON integer") << decoded.at(0).toVariant() << 12;
    QTest::newRow("JSON fraction") << decoded.at(1).toVariant() << 0;
    QTest::newRow("JSON text") << decoded.at(2).toVariant() << 12;
    // The lower limit itself is still accepted. It is written as a long long because 2147483648
    // does not fit an int before the minus is applied.
    QTest::newRow("smallest int") << QVariant(QStringLiteral("-2147483648")) << int(-2147483648LL);
}

void CoreHelpersTest::intParse()
{
    QFETCH(QVariant, value);
    QFETCH(int, expected);
    QCOMPARE(global::intParse(value), expected);
}

void CoreHelpersTest::isEmailValid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The rows set bounds for the last label: two letters (om), three (com) and four (info) pass,
    // one and six do not.
    QTest::newRow("dots and hyphens, three labels") << "first.last-name@mail.example.com" << true;
    QTest::newRow("last label of four") << "owner@agency.info" << true;
    QTest::newRow("underscore and digits") << "ops_2@site-1.om" << true;
    // Narrower than what mail servers accept: a plus sign is refused here.
    QTest::newRow("plus in local part") << "first+tag@example.com" << false;
    QTest::newRow("last label of six") << "owner@agency.agency" << false;
    QTest::newRow("domain without dot") << "owner@localhost" << false;
    QTest::newRow("last label of one") << "owner@example.c" << false;
    QTest::newRow("no local part") << "@example.com" << false;
    QTest::newRow("two at signs") << "a@b@example.com" << false;
    // A pattern closed with $ would let this one through, because $ also matches just before a
    // final line break.
    QTest::newRow("trailing line break") << "owner@example.com\n" << false;
    QTest::newRow("leading blank") << " owner@example.com" << false;
    // The two escapes are the UTF-8 bytes of one letter. A hex escape takes in all hex digits that
    // follow it, and the @ ends the second one.
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("zo\xC3\xAB@example.com") << false;
    QTest::newRow("upper case") << "Owner@Example.COM" << true;
    QTest::newRow("empty") << "" << false;
}

void CoreHelpersTest::isEmailValid()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(global::isEmailValid(text), valid);
}

void CoreHelpersTest::installationDefaultsWithoutFile()
{
    QTemporaryDir dir;
    // The folder is new and nothing is written into it, so the path names no file and each value
    // has to come from the defaults.
    const auto settings = InstallationSettings::fromFile(dir.filePath(QStringLiteral("crewmark.ini")));
    QCOMPARE(settings.defaultServerUrl(), QStringLiteral("http://127.0.0.1:8470/"));
    QCOMPARE(settings.registrationPasscode(), QStringLiteral("7342"));
    QCOMPARE(settings.inquiriesLine(), QStringLiteral("Inquiries: sales@varnel.example \u2022 +968 2400 0000"));
}

void CoreHelpersTest::installationFileOverridesSomeKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crewmark.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Three keys are given and the sales e-mail is left out, so that one must keep its default
    // below. The phone number is quoted because it holds a comma; it has to come back whole and
    // without the quotes.
    file.write("default_server_url=https://crewmark.agency.example/\n"
               "registration_passcode=990011\n"
               "sales_phone=\"+968 9000 1234, ext. 5\"\n");
    // QFile buffers what is written, so the file has to be closed before another reader opens it,
    // or that reader could find it empty.
    file.close();
    const auto settings = InstallationSettings::fromFile(path);
    QCOMPARE(settings.defaultServerUrl(), QStringLiteral("https://crewmark.agency.example/"));
    QCOMPARE(settings.registrationPasscode(), QStringLiteral("990011"));
    QCOMPARE(settings.salesInquiryEmail(), QStringLiteral("sales@varnel.example"));
    QCOMPARE(settings.salesPhone(), QStringLiteral("+968 9000 1234, ext. 5"));
}

void CoreHelpersTest::storeKeepsKinds()
{
    PreferencesFixture fixture;
    PreferencesStore store;
    QString error;
    QVERIFY2(store.open(&error), qPrintable(error));
    QVERIFY(store.writeText(QStringLiteral("server"), QStringLiteral("http://h/"), &error));
    QVERIFY(store.writeInt(QStringLiteral("userid"), 12, &error));
    QVERIFY(store.writeBool(QStringLiteral("rememberme"), false, &error));

    // Read from disk while the store is still open: each write must have reached the file by the
    // time it returns. JSON has a single kind of number, which is why the integer shows up as
    // isDouble().
    const QJsonObject raw = fixture.read();
    QVERIFY(raw.value(QStringLiteral("server")).isString());
    QVERIFY(raw.value(QStringLiteral("userid")).isDouble());
    QVERIFY(raw.value(QStringLiteral("rememberme")).isBool());

    // A second store has nothing in memory from the first, so what it returns was read from the
    // file.
    PreferencesStore reopened;
    QVERIFY(reopened.open(&error));
    std::optional<int> id;
    std::optional<bool> remember;
    std::optional<QString> missing;
    QVERIFY(reopened.readInt(QStringLiteral("userid"), &id, &error));
    QCOMPARE(id, std::optional<int>(12));
    QVERIFY(reopened.readBool(QStringLiteral("rememberme"), &remember, &error));
    // A stored false is a value and must differ from a key that is absent, which leaves the
    // optional empty.
    QCOMPARE(remember, std::optional<bool>(false));
    // A missing key is no error: the read succeeds and the optional stays empty. Only a value of
    // the wrong kind makes a read fail.
    QVERIFY(reopened.readText(QStringLiteral("username"), &missing, &error));
    QVERIFY(!missing.has_value());

    QVERIFY(reopened.remove(QStringLiteral("userid"), &error));
    QVERIFY(!fixture.read().contains(QStringLiteral("userid")));
    QVERIFY(fixture.read().contains(QStringLiteral("server")));
}

void CoreHelpersTest::storeReportsKindMismatch_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("kind");
    // Nothing is converted on reading: the text "12" is not taken for a number, nor is 1.5
    // rounded.
    QTest::newRow("text under integer") << QJsonValue(QStringLiteral("12")) << "int";
    QTest::newRow("fraction under integer") << QJsonValue(1.5) << "int";
    QTest::newRow("true/false under integer") << QJsonValue(true) << "int";
    QTest::newRow("integer under text") << QJsonValue(7) << "text";
    // A null that is present counts as the wrong kind, not as a missing key.
    QTest::newRow("null under text") << QJsonValue(QJsonValue::Null) << "text";
    QTest::newRow("text under true/false") << QJsonValue(QStringLiteral("true")) << "bool";
}

void CoreHelpersTest::storeReportsKindMismatch()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, kind);
    PreferencesFixture fixture;
    fixture.write(QJsonObject{{QStringLiteral("key"), stored}});
    PreferencesStore store;
    QString error;
    // Opening succeeds in each row, since the file is a proper JSON object; the kind is judged
    // only when the key is read.
    QVERIFY(store.open(&error));
    // Starts as true, so that the check after the branches can pass only if a read really returned
    // false.
    bool ok = true;
    if (kind == QLatin1String("int")) {
        std::optional<int> v;
        ok = store.readInt(QStringLiteral("key"), &v, &error);
    } else if (kind == QLatin1String("text")) {
        std::optional<QString> v;
        ok = store.readText(QStringLiteral("key"), &v, &error);
    } else {
        std::optional<bool> v;
        ok = store.readBool(QStringLiteral("key"), &v, &error);
    }
    QVERIFY(!ok);
    // The message has to name the key in quotes, so that the user can find the entry in the file.
    QVERIFY2(error.contains(QStringLiteral("\"key\"")), qPrintable(error));
}

void CoreHelpersTest::storeRejectsCorruptFile_data()
{
    QTest::addColumn<QByteArray>("content");
    // The closing brace is missing here, while the list in the next row is good JSON of the wrong
    // shape; both must be refused.
    QTest::newRow("not JSON") << QByteArray("{\"server\": \"http://h/\"");
    QTest::newRow("a list") << QByteArray("[1, 2]");
    // The length is given because the first byte is zero, and without it QByteArray would take the
    // literal for an empty text.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02", 3);
}

void CoreHelpersTest::storeRejectsCorruptFile()
{
    QFETCH(QByteArray, content);
    PreferencesFixture fixture;
    fixture.writeRaw(content);
    PreferencesStore store;
    QString error;
    QVERIFY(!store.open(&error));
    QVERIFY(!error.isEmpty());
    // A write into a file that cannot be read is refused: nothing of it is lost.
    QVERIFY(!store.writeText(QStringLiteral("server"), QStringLiteral("x"), &error));
    // Compared as raw bytes, so that even a rewrite with the same meaning would be noticed.
    QCOMPARE(fixture.readRaw(), content);
}

void CoreHelpersTest::storeFailedWriteLeavesFileWhole()
{
    PreferencesFixture fixture;
    fixture.write(QJsonObject{{QStringLiteral("server"), QStringLiteral("http://old/")}});
    const QByteArray before = fixture.readRaw();
    PreferencesStore store;
    QString error;
    // Opened while the file is still writable, so the failure below belongs to the write and not
    // to the opening.
    QVERIFY(store.open(&error));
    {
        // The inner block ends the read-only state: the destructor gives the permissions back
        // before the file is read again and before the fixture removes its folder.
        ReadOnlyFile readOnly(fixture.path());
        QVERIFY(!store.writeText(QStringLiteral("server"), QStringLiteral("http://new/"), &error));
        QVERIFY(!error.isEmpty());
    }
    QCOMPARE(fixture.readRaw(), before);
}

namespace {
// Under this variable the test program is a writer that saves one key over and
// over into the file it names, until it is killed.
constexpr char kWriterVariable[] = "CREWMARK_TEST_PREFERENCES_WRITER";

// Returns only when opening or saving fails; otherwise the loop runs until the process is killed.
// Each turn opens a new store, so a turn also reads back what the one before it saved.
int runPreferencesWriter(const QString &path)
{
    PreferencesStore::setFilePath(path);
    const QString padding(20000, QLatin1Char('x')); // a save that takes a while to write out
    for (int n = 0;; ++n) {
        PreferencesStore store;
        QString error;
        if (!store.open(&error) || !store.writeText(QStringLiteral("companyname"), QStringLiteral("Agency %1 %2").arg(n).arg(padding), &error))
            return 1;
        // Tells the parent that one save is complete, so that companyname is sure to exist before
        // the kill. The flush is needed because stdout is a pipe here and the line would otherwise
        // stay in the buffer.
        if (n == 0) {
            std::printf("saving\n");
            std::fflush(stdout);
        }
    }
}
} // namespace

// The application killed in the middle of saving its settings: the file holds
// the last completed save, whole.
void CoreHelpersTest::storeSurvivesAKillDuringSaves()
{
    PreferencesFixture fixture;
    // The writer never touches this key, so it shows whether saving one key keeps the others.
    fixture.write(QJsonObject{{QStringLiteral("server"), QStringLiteral("http://kept/")}});
    // The rounds share one file, so each writer has to start from what the killed one left behind.
    for (int round = 0; round < 5; ++round) {
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for the child alone; the same program started with it takes the writer's role
        // instead of running the tests again.
        environment.insert(QString::fromLatin1(kWriterVariable), fixture.path());
        writer.setProcessEnvironment(environment);
        writer.start(QCoreApplication::applicationFilePath(), test_program::ownArguments());
        QVERIFY(writer.waitForReadyRead(30000));
        // The pause grows by 37 ms a round, 20, 57, 94, 131 and 168 ms, so that the kills land at
        // different points of a save.
        QThread::msleep(20 + 37 * round);
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(30000));
        // CrashExit shows that the signal ended the writer. Had a save failed, it would have
        // returned 1 by itself, which counts as a normal exit.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        PreferencesStore store;
        QString error;
        QVERIFY2(store.open(&error), qPrintable(error));
        std::optional<QString> server;
        std::optional<QString> company;
        QVERIFY(store.readText(QStringLiteral("server"), &server, &error));
        QVERIFY(store.readText(QStringLiteral("companyname"), &company, &error));
        QCOMPARE(server.value_or(QString()), QStringLiteral("http://kept/"));
        // Both ends of the value are checked, since a save cut short would lack the closing run of
        // x.
        QVERIFY(company && company->startsWith(QStringLiteral("Agency ")) && company->endsWith(QStringLiteral("xxx")));
    }
}

void CoreHelpersTest::storeIsReadableByItsOwnerOnly()
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The result is masked with these flags instead of being compared whole, because Qt also
    // reports flags for the current user that mirror the owner's.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    PreferencesFixture fixture;
    QString error;
    PreferencesStore store;
    QVERIFY(store.open(&error));
    QVERIFY2(store.writeText(QStringLiteral("username"), QStringLiteral("Amal"), &error), qPrintable(error));
    QCOMPARE(QFile::permissions(fixture.path()) & others, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(fixture.path()) & QFileDevice::ReadOwner);

    // A file that an earlier version left readable by everyone is narrowed on the next write.
    QVERIFY(QFile::setPermissions(fixture.path(), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(store.writeInt(QStringLiteral("userid"), 3, &error));
    QCOMPARE(QFile::permissions(fixture.path()) & others, QFileDevice::Permissions());
    // Narrowing the rights must not cost the earlier entry.
    QCOMPARE(fixture.read().value(QStringLiteral("username")).toString(), QStringLiteral("Amal"));
}

void CoreHelpersTest::storeLivesInTheProductFolder()
{
    // The two names become the last folders of AppDataLocation, so they have to be set before the
    // path is asked for. They stay set for the rest of the process.
    QCoreApplication::setOrganizationName(QStringLiteral("Varnel"));
    QCoreApplication::setApplicationName(QStringLiteral("Varnel Crewmark"));
    // Clears the path, so that filePath() is worked out from the standard location and not from a
    // fixture's folder.
    PreferencesStore::setFilePath(QString());
    QVERIFY(PreferencesStore::filePath().endsWith(QStringLiteral("/Varnel/Varnel Crewmark/preferences.json")));
    QCOMPARE(PreferencesStore::filePath(),
             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json"));
}

static int runTests(int argc, char **argv)
{
    // Comes before the split into tests and writer, so both roles use the test locations.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    // The writer leaves here and never reaches qExec(), so a child cannot start further children.
    if (qEnvironmentVariableIsSet(kWriterVariable))
        return runPreferencesWriter(qEnvironmentVariable(kWriterVariable));
    CoreHelpersTest test;
    return QTest::qExec(&test, argc, argv);
}

CREWMARK_TEST_RUNNER(runTests)

#include "tst_core_helpers.moc"
