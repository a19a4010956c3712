// The crewmark-server program itself: its options, its refusals of bad ones,
// and a clean stop on SIGTERM.

#include "server_process.h"

#include <QProcess>
#include <QtTest>
#include "test_program.h"

namespace {
// The built program in the directory that CREWMARK_BIN_DIR names. The variable has to be set, as
// an unset one reads as empty and leaves just "/crewmark-server".
QString program()
{
    return qEnvironmentVariable("CREWMARK_BIN_DIR") + QStringLiteral("/crewmark-server");
}
} // namespace

// Runs the real executable and judges it from outside, by its exit code and output. Refused starts
// are expected to end by themselves with code 2 and the reason on standard error, whereas a good
// start keeps running until it is told to stop.
class ServerProgramTest : public QObject {
    Q_OBJECT

    // A certificate with its key, and a key of another pair, for the TLS options.
    QTemporaryDir m_tls;

private slots:
    void initTestCase();
    void helpNamesEveryOption();
    void badArgumentsAreRefused_data();
    void badArgumentsAreRefused();
    void stopsCleanlyOnSigterm();
    void refusesAPortInUse();
};

void ServerProgramTest::initTestCase()
{
    QVERIFY(m_tls.isValid());
    // The first command makes a self-signed certificate with its key, unencrypted so that no
    // passphrase is asked for. The second makes an unrelated key, for the case where key and
    // certificate do not match.
    const QList<QStringList> steps{
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-keyout",
         m_tls.filePath("server.key"), "-out", m_tls.filePath("server.pem")},
        {"genpkey", "-algorithm", "RSA", "-out", m_tls.filePath("other.key")},
    };
    for (const QStringList &step : steps) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), step);
        // Also fails when openssl cannot be started. The message joins QProcess's own error with
        // what openssl printed, as either may hold the cause.
        QVERIFY2(openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0,
                 qPrintable(openssl.errorString() + QString::fromLocal8Bit(openssl.readAllStandardError())));
    }
}

void ServerProgramTest::helpNamesEveryOption()
{
    QProcess process;
    process.start(program(), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray help = process.readAllStandardOutput();
    // The last two entries are no options but the forms of database address that the help has to
    // explain.
    for (const char *option : {"--listen", "--database", "--demo", "--demo-password", "--registration-passcode",
                               "--open-registration", "--allowed-host", "--threads", "--backup-to", "--max-connections",
                               "--header-timeout", "--body-timeout", "--idle-timeout", "--reply-cache-mb", "--tls-cert", "--tls-key",
                               "--max-connections-per-address", "--max-body-memory", "--trusted-proxy",
                               "postgresql://", "sqlite:"})
        QVERIFY2(help.contains(option), option);
}

void ServerProgramTest::badArgumentsAreRefused_data()
{
    // Most rows listen on port 0, which lets the system pick a free port, so that a port in use
    // cannot be the reason for the refusal. The first two leave it out because the address itself
    // is what they test.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("listen without port") << QStringList{"--listen", "127.0.0.1"} << "HOST:PORT";
    QTest::newRow("port out of range") << QStringList{"--listen", "127.0.0.1:70000"} << "HOST:PORT";
    QTest::newRow("unknown database kind") << QStringList{"--listen", "127.0.0.1:0", "--database", "mysql://x/y"} << "unknown database address";
    // The address names a server and a user but no database after the slash.
    QTest::newRow("postgresql without database") << QStringList{"--listen", "127.0.0.1:0", "--database", "postgresql://u@localhost:5432/"} << "one database";
    QTest::newRow("no threads") << QStringList{"--listen", "127.0.0.1:0", "--threads", "0"} << "--threads";
    QTest::newRow("host name with a blank") << QStringList{"--listen", "127.0.0.1:0", "--allowed-host", "crew example"} << "--allowed-host";
    QTest::newRow("host name with a path") << QStringList{"--listen", "127.0.0.1:0", "--allowed-host", "crew.example/x"} << "--allowed-host";
    QTest::newRow("negative reply memory") << QStringList{"--listen", "127.0.0.1:0", "--reply-cache-mb", "-1"} << "--reply-cache-mb";
    QTest::newRow("reply memory not a number") << QStringList{"--listen", "127.0.0.1:0", "--reply-cache-mb", "lots"} << "--reply-cache-mb";
    QTest::newRow("no body memory") << QStringList{"--listen", "127.0.0.1:0", "--max-body-memory", "0"} << "--max-body-memory";
    QTest::newRow("no connections per address") << QStringList{"--listen", "127.0.0.1:0", "--max-connections-per-address", "0"}
                                                << "--max-connections-per-address";
    // An IPv4 address has 32 bits, so a prefix of 33 cannot exist.
    QTest::newRow("proxy range past 32 bits") << QStringList{"--listen", "127.0.0.1:0", "--trusted-proxy", "10.0.0.0/33"} << "--trusted-proxy";
    // Proxies are given as addresses or ranges; a host name is refused.
    QTest::newRow("proxy by name") << QStringList{"--listen", "127.0.0.1:0", "--trusted-proxy", "lb.internal"} << "--trusted-proxy";
    QTest::newRow("stray argument") << QStringList{"--listen", "127.0.0.1:0", "extra"} << "unexpected argument";
    // {dir}/ names a file of the TLS fixture.
    QTest::newRow("certificate without key") << QStringList{"--listen", "127.0.0.1:0", "--tls-cert", "{dir}/server.pem"} << "go together";
    QTest::newRow("key without certificate") << QStringList{"--listen", "127.0.0.1:0", "--tls-key", "{dir}/server.key"} << "go together";
    QTest::newRow("missing certificate file")
        << QStringList{"--listen", "127.0.0.1:0", "--tls-cert", "{dir}/none.pem", "--tls-key", "{dir}/server.key"}
        << "--tls-cert: cannot read";
    QTest::newRow("missing key file")
        << QStringList{"--listen", "127.0.0.1:0", "--tls-cert", "{dir}/server.pem", "--tls-key", "{dir}/none.key"}
        << "--tls-key: cannot read";
    // Both files can be read and are valid by themselves. The fault shows only when the key is
    // held against the certificate.
    QTest::newRow("key of another certificate")
        << QStringList{"--listen", "127.0.0.1:0", "--tls-cert", "{dir}/server.pem", "--tls-key", "{dir}/other.key"}
        << "does not match the certificate";
    // The file exists and is readable but holds a private key, so the message differs from the one
    // for a missing file.
    QTest::newRow("key given as the certificate")
        << QStringList{"--listen", "127.0.0.1:0", "--tls-cert", "{dir}/server.key", "--tls-key", "{dir}/server.key"}
        << "cannot use the certificate";
}

void ServerProgramTest::badArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, messagePart);
    QTemporaryDir dir;
    QProcess process;
    QStringList all = arguments;
    // The rows are built with a placeholder, which is replaced here by the directory of the TLS
    // files.
    all.replaceInStrings(QStringLiteral("{dir}"), m_tls.path());
    // Rows that test the database address keep their own. The others get a file in a temporary
    // directory, so a start that got as far as opening a database would touch nothing else.
    if (!all.contains("--database"))
        all << "--database" << "sqlite:" + dir.filePath("x.sqlite");
    process.start(program(), all);
    // A server that accepted the arguments would go on running, so this wait would time out and
    // fail the test.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(error.contains(messagePart), qPrintable(error));
    // The refusal has to come before the server announces that it is listening.
    QVERIFY(!process.readAllStandardOutput().contains("listening on"));
}

void ServerProgramTest::stopsCleanlyOnSigterm()
{
    ServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    // Shows that the server is answering requests before it is stopped. Without a valid login the
    // answer is 401.
    QCOMPARE(server.get("api/clients?dataid=nothing").status, 401);
    server.stop();
    // Exit code 0 together with the line below, where 15 is the number of SIGTERM, shows that the
    // program handled the signal and was not simply ended by it.
    QCOMPARE(server.lastExitCode(), 0);
    QVERIFY(server.output().contains("stopping on signal 15"));
}

// A second server on a port that one already serves must not start (two
// servers would split the requests between them).
void ServerProgramTest::refusesAPortInUse()
{
    ServerProcess first;
    QVERIFY2(first.isRunning(), qPrintable(first.failure()));
    // A database of its own, so that the port is the one thing the two servers would share.
    QTemporaryDir dir;
    QProcess second;
    second.start(program(), {"--listen", QStringLiteral("127.0.0.1:%1").arg(first.port()), "--database",
                             "sqlite:" + dir.filePath("x.sqlite")});
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(second.readAllStandardError());
    // The message names the address and port as given, followed by the system's text for the
    // error.
    QVERIFY2(error.contains(QStringLiteral("cannot listen on 127.0.0.1:%1: Address already in use").arg(first.port())), qPrintable(error));
    QVERIFY(!second.readAllStandardOutput().contains("listening on"));
    // The first server must still be serving after the failed start of the second.
    QCOMPARE(first.get("api/clients?dataid=nothing").status, 401);
}

CREWMARK_TEST_GUILESS_MAIN(ServerProgramTest)
#include "tst_server_program.moc"
