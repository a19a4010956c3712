// crewmark-server's command line read into its options: the defaults a bare
// start gets, values carried to where the server uses them, and the message
// for each value it refuses. (tst_server_program runs the program itself.)

#include "main/server_options.h"

#include <QtTest>

#include <chrono>
#include "test_program.h"

using namespace std::chrono_literals;

namespace {

// Reads the arguments as a start of the program would, with the program's name in front. The
// result is either the options or a message; the prefix "parser: " marks command lines that could
// not be parsed, as opposed to values that were refused.
std::variant<ServerOptions, QString> read(const QStringList &arguments)
{
    ServerCommandLine commandLine;
    if (!commandLine.parse(QStringList{QStringLiteral("crewmark-server")} + arguments))
        return QStringLiteral("parser: ") + commandLine.parserError();
    return commandLine.options();
}

} // namespace

// The tests work on the command line reader in this process and start no server. Accepted
// arguments are checked field by field, refused ones by their whole message.
class ServerOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void givenValues();
    void refused_data();
    void refused();
};

void ServerOptionsTest::defaults()
{
    const auto result = read({});
    // Checked first, because std::get throws when the variant holds the message instead.
    QVERIFY(std::holds_alternative<ServerOptions>(result));
    const ServerOptions &options = std::get<ServerOptions>(result);
    QCOMPARE(options.listen.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(options.listen.port, 8470);
    // Just the kind of database is checked, not the path behind it.
    QVERIFY(options.databaseUrl.startsWith(QStringLiteral("sqlite:")));
    QVERIFY(!options.demo);
    QCOMPARE(options.registration.passcode, QStringLiteral("7342"));
    QVERIFY(!options.registration.openRegistration);
    // Cast to seconds so that both sides of the comparison have the same type.
    QCOMPARE(options.sessions.idle, std::chrono::seconds(12h));
    QCOMPARE(options.sessions.lifetime, std::chrono::seconds(24h * 30));
    // A range and not one number, as the default may differ between machines.
    QVERIFY(options.threads >= 4 && options.threads <= 16);
    QCOMPARE(options.limits.maxConnections, 10000);
    QCOMPARE(options.limits.maxConnectionsPerAddress, 256);
    QCOMPARE(options.limits.bodyMemory, std::size_t(256) * 1024 * 1024);
    QCOMPARE(options.limits.headerTimeout, std::chrono::milliseconds(10s));
    QCOMPARE(options.limits.bodyTimeout, std::chrono::milliseconds(30s));
    QCOMPARE(options.limits.idleTimeout, std::chrono::milliseconds(30s));
    QCOMPARE(options.keptReplyBytes, qint64(256) * 1024 * 1024);
    // Options that were not given stay unset, which is different from being given empty, as
    // --backup-to shows in givenValues.
    QVERIFY(!options.backupTo && !options.tlsCert && !options.tlsKey);
    QVERIFY(options.allowedHosts.isEmpty());
}

void ServerOptionsTest::givenValues()
{
    // One command line that covers the forms of value: an IPv6 address in brackets, blanks around
    // a value, durations in minutes and days, a repeated option and an empty value.
    const auto result = read({"--listen", "[::1]:0", "--registration-passcode", " 9911 ", "--open-registration", "--demo",
                              "--demo-password", "pw", "--session-idle", "45m", "--session-lifetime", "2d", "--threads", "3",
                              "--header-timeout", "2m", "--reply-cache-mb", "0", "--max-body-memory", "1", "--allowed-host",
                              "crew.example", "--allowed-host", "10.0.0.5", "--trusted-proxy", " 10.0.0.0/8 ", "--backup-to", ""});
    QVERIFY(std::holds_alternative<ServerOptions>(result));
    const ServerOptions &options = std::get<ServerOptions>(result);
    // The brackets set the address apart from the port and are not part of the host. Port 0 is
    // accepted.
    QCOMPARE(options.listen.host, QStringLiteral("::1"));
    QCOMPARE(options.listen.port, 0);
    // The blanks around the passcode are trimmed, so a passcode of blanks alone counts as empty
    // and is refused below.
    QCOMPARE(options.registration.passcode, QStringLiteral("9911"));
    QVERIFY(options.registration.openRegistration);
    QVERIFY(options.demo);
    QCOMPARE(options.demoPassword, QStringLiteral("pw"));
    QCOMPARE(options.sessions.idle, std::chrono::seconds(45min));
    QCOMPARE(options.sessions.lifetime, std::chrono::seconds(48h));
    QCOMPARE(options.threads, 3);
    QCOMPARE(options.limits.headerTimeout, std::chrono::milliseconds(2min));
    // Zero is a valid size for the reply cache, unlike for --max-body-memory, which has to be
    // positive.
    QCOMPARE(options.keptReplyBytes, qint64(0));
    // The option counts in units of 1024 * 1024 bytes, so 1 becomes 1048576.
    QCOMPARE(options.limits.bodyMemory, std::size_t(1024 * 1024));
    // A repeated option adds to the list, in the order given.
    QCOMPARE(options.allowedHosts, (QStringList{"crew.example", "10.0.0.5"}));
    QCOMPARE(QString::fromStdString(options.proxies.caller("10.1.2.3", {"203.0.113.9"})), QStringLiteral("203.0.113.9"));
    // Given, even empty: the program tries the backup and reports why it fails.
    QVERIFY(options.backupTo.has_value());
    QVERIFY(options.backupTo->isEmpty());
}

void ServerOptionsTest::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // The first two rows fail in parsing, before any value is looked at, hence the prefix that
    // read() adds.
    QTest::newRow("unknown option") << QStringList{"--listn", "x"} << "parser: Unknown option 'listn'.";
    QTest::newRow("option without its value") << QStringList{"--threads"} << "parser: Missing value after '--threads'.";
    // One past the upper end of the range.
    QTest::newRow("too many threads") << QStringList{"--threads", "257"} << "--threads needs a number from 1 to 256";
    QTest::newRow("blank passcode") << QStringList{"--registration-passcode", "  "} << "--registration-passcode must not be empty";
    QTest::newRow("demo with an empty password") << QStringList{"--demo", "--demo-password", ""} << "--demo-password must not be empty";
    // An empty message stands for acceptance: the demo password is checked only together with
    // --demo.
    QTest::newRow("empty password without demo") << QStringList{"--demo-password", ""} << "";
    // A bare number is refused, since its unit would be unclear.
    QTest::newRow("idle without unit") << QStringList{"--session-idle", "12"} << "--session-idle needs a duration such as 45m, 12h or 2d";
    QTest::newRow("zero lifetime") << QStringList{"--session-lifetime", "0d"} << "--session-lifetime needs a duration such as 12h or 30d";
    QTest::newRow("no connections") << QStringList{"--max-connections", "0"} << "--max-connections needs a positive number";
    QTest::newRow("body timeout unreadable") << QStringList{"--body-timeout", "soon"} << "--body-timeout needs a duration such as 10s or 2m";
    QTest::newRow("idle timeout negative") << QStringList{"--idle-timeout", "-5s"} << "--idle-timeout needs a duration such as 10s or 2m";
    // The first wrong value is the one reported.
    QTest::newRow("listen before threads") << QStringList{"--threads", "0", "--listen", "nowhere"}
                                           << "--listen needs HOST:PORT, e.g. 127.0.0.1:8470";
}

// message empty: the arguments are accepted.
void ServerOptionsTest::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const auto result = read(arguments);
    // A row without a message must produce options, and there is then no text to compare.
    if (message.isEmpty()) {
        QVERIFY(std::holds_alternative<ServerOptions>(result));
        return;
    }
    QVERIFY(std::holds_alternative<QString>(result));
    QCOMPARE(std::get<QString>(result), message);
}

CREWMARK_TEST_GUILESS_MAIN(ServerOptionsTest)
#include "tst_server_options.moc"
