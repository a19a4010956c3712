// The crewmark-server program itself: its options, its refusals of bad ones,
// and a clean stop on SIGTERM.

#include "server_process.h"

#include <QProcess>
#include <QtTest>

namespace {
QString program()
{
    return qEnvironmentVariable("CREWMARK_BIN_DIR") + QStringLiteral("/crewmark-server");
}
} // namespace

class ServerProgramTest : public QObject {
    Q_OBJECT

private slots:
    void helpNamesEveryOption();
    void badArgumentsAreRefused_data();
    void badArgumentsAreRefused();
    void stopsCleanlyOnSigterm();
    void refusesAPortInUse();
};

void ServerProgramTest::helpNamesEveryOption()
{
    QProcess process;
    process.start(program(), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray help = process.readAllStandardOutput();
    for (const char *option : {"--listen", "--database", "--demo", "--demo-password", "--registration-passcode",
                               "--open-registration", "--allowed-host", "--threads", "--backup-to", "--max-connections",
                               "--header-timeout", "--body-timeout", "--idle-timeout", "postgresql://", "sqlite:"})
        QVERIFY2(help.contains(option), option);
}

void ServerProgramTest::badArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("listen without port") << QStringList{"--listen", "127.0.0.1"} << "HOST:PORT";
    QTest::newRow("port out of range") << QStringList{"--listen", "127.0.0.1:70000"} << "HOST:PORT";
    QTest::newRow("unknown database kind") << QStringList{"--listen", "127.0.0.1:0", "--database", "mysql://x/y"} << "unknown database address";
    QTest::newRow("postgresql without database") << QStringList{"--listen", "127.0.0.1:0", "--database", "postgresql://u@localhost:5432/"} << "one database";
    QTest::newRow("no threads") << QStringList{"--listen", "127.0.0.1:0", "--threads", "0"} << "--threads";
    QTest::newRow("host name with a blank") << QStringList{"--listen", "127.0.0.1:0", "--allowed-host", "crew example"} << "--allowed-host";
    QTest::newRow("host name with a path") << QStringList{"--listen", "127.0.0.1:0", "--allowed-host", "crew.example/x"} << "--allowed-host";
    QTest::newRow("stray argument") << QStringList{"--listen", "127.0.0.1:0", "extra"} << "unexpected argument";
}

void ServerProgramTest::badArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, messagePart);
    QTemporaryDir dir;
    QProcess process;
    QStringList all = arguments;
    if (!all.contains("--database"))
        all << "--database" << "sqlite:" + dir.filePath("x.sqlite");
    process.start(program(), all);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(error.contains(messagePart), qPrintable(error));
    QVERIFY(!process.readAllStandardOutput().contains("listening on"));
}

void ServerProgramTest::stopsCleanlyOnSigterm()
{
    ServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    QCOMPARE(server.get("api/clients?dataid=nothing").status, 401);
    server.stop();
    QCOMPARE(server.lastExitCode(), 0);
    QVERIFY(server.output().contains("stopping on signal 15"));
}

// A second server on a port that one already serves must not start (two
// servers would split the requests between them).
void ServerProgramTest::refusesAPortInUse()
{
    ServerProcess first;
    QVERIFY2(first.isRunning(), qPrintable(first.failure()));
    QTemporaryDir dir;
    QProcess second;
    second.start(program(), {"--listen", QStringLiteral("127.0.0.1:%1").arg(first.port()), "--database",
                             "sqlite:" + dir.filePath("x.sqlite")});
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(second.readAllStandardError());
    QVERIFY2(error.contains(QStringLiteral("cannot listen on 127.0.0.1:%1: Address already in use").arg(first.port())), qPrintable(error));
    QVERIFY(!second.readAllStandardOutput().contains("listening on"));
    QCOMPARE(first.get("api/clients?dataid=nothing").status, 401);
}

QTEST_GUILESS_MAIN(ServerProgramTest)
#include "tst_server_program.moc"
