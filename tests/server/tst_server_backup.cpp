// Keeping the data safe while it is served: a backup taken beside a running
// server, restored and served again; and the health check that load balancers
// and monitors ask.

#include "server_process.h"

#include <QAtomicInt>
#include <QMutex>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include "test_program.h"

using crewmark_test::Headers;

namespace {

// The path is built from CREWMARK_BIN_DIR on every call. With the variable unset,
// qEnvironmentVariable yields an empty string and the result is "/crewmark-server" at the file
// system root.
QString program()
{
    return qEnvironmentVariable("CREWMARK_BIN_DIR") + QStringLiteral("/crewmark-server");
}

// Runs crewmark-server with the arguments to its end, while this thread's
// event loop keeps turning.
struct Finished {
    // Stays -1 when the program timed out or crashed, so a test comparing with 0 or 2 fails in
    // both cases.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
Finished runProgram(const QStringList &arguments)
{
    QProcess process;
    QEventLoop loop;
    // Connected before start(), so that a program ending quickly still has its signal delivered
    // once the loop runs.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(program(), arguments);
    // Upper limit of two minutes, so a program that hangs cannot block the test for good. The loop
    // is the timer's context object, so nothing fires after this function has returned.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    Finished result;
    // Still running here means the timer ended the loop. The process is killed and waited for
    // before its QProcess is destroyed, and the caller gets -1 with empty output.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // exitCode() only has meaning after a normal exit, so a crash is mapped to -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Saves workers one after another until told to stop, remembering which were
// acknowledged and when.
class Writer : public QThread {
public:
    // Only a reference to the server is kept, so the server must outlive the writer; declaring it
    // before the writer does that.
    Writer(const ServerProcess &server, QString dataId)
        : m_server(server)
        , m_dataId(std::move(dataId))
    {
    }
    // The number rises whatever the reply, so a refused request leaves a gap: "Writer 0", "Writer
    // 2". The stop flag is read between requests, so one already sent is still completed and
    // counted.
    void run() override
    {
        for (int n = 0; !m_stop.loadRelaxed(); ++n) {
            const QString name = QStringLiteral("Writer %1").arg(n);
            const HttpReply reply = m_server.postJson(QStringLiteral("api/labours"), {{"first_name", name}}, m_dataId);
            if (reply.status == 200) {
                QMutexLocker lock(&m_mutex);
                m_acknowledged.append(name);
            }
        }
    }
    // Blocks until run() has returned, after which the list no longer grows. Relaxed ordering is
    // enough because the flag guards no other data; the list has its mutex.
    void finish()
    {
        m_stop.storeRelaxed(1);
        wait();
    }
    // Returns a copy made under the lock, since run() may append at the same moment.
    QStringList acknowledged()
    {
        QMutexLocker lock(&m_mutex);
        return m_acknowledged;
    }

private:
    const ServerProcess &m_server;
    QString m_dataId;
    QAtomicInt m_stop;
    QMutex m_mutex;
    QStringList m_acknowledged;
};

QStringList workerNames(const ServerProcess &server, const QString &dataId)
{
    QStringList names;
    for (const QJsonValue &worker : server.get(QStringLiteral("api/labours?dataid=") + dataId).array())
        names.append(worker.toObject().value(QStringLiteral("first_name")).toString());
    return names;
}

QString sqliteCheck(const QString &file, const QString &pragma)
{
    QString answer;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        if (!db.open())
            return QStringLiteral("cannot open");
        QSqlQuery q(db);
        if (!q.exec(pragma))
            answer = QStringLiteral("cannot run");
        else
            answer = q.next() ? q.value(0).toString() : QStringLiteral("(no rows)");
        db.close();
    }
    // The connection may be removed only once db and q are gone, which is why they live in the
    // inner block; otherwise Qt warns that it is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return answer;
}

} // namespace

class ServerBackupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CREWMARK_REQUIRE_SERVER_BACKEND(); }
    void healthCheckFollowsTheDatabase();
    void backupWhileServingRestoresEveryAcknowledgedWrite();
    void backupRefusesWhatItCannotDo_data();
    void backupRefusesWhatItCannotDo();
};

void ServerBackupTest::healthCheckFollowsTheDatabase()
{
    ServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    const HttpReply healthy = server.getAs(QStringLiteral("healthz"), {});
    QCOMPARE(healthy.status, 200);
    QCOMPARE(healthy.object().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    if (!server.loseDatabase())
        return; // a SQLite file cannot be taken away from an open connection
    const HttpReply lost = server.getAs(QStringLiteral("healthz"), {});
    QCOMPARE(lost.status, 503);
    QVERIFY(!lost.error().isEmpty());
}

void ServerBackupTest::backupWhileServingRestoresEveryAcknowledgedWrite()
{
    if (ServerProcess::usesPostgres())
        QSKIP("PostgreSQL databases are backed up with pg_dump");
    ServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    const Registration company = server.registerCompany();
    QVERIFY(company.ok());
    for (int n = 0; n < 5; ++n)
        QCOMPARE(server.postJson(QStringLiteral("api/labours"), {{"first_name", QStringLiteral("Before %1").arg(n)}}, company.dataId).status, 200);

    Writer writer(server, company.dataId);
    writer.start();
    // Waits for three acknowledged writes, so the backup starts while the stream of writes is
    // under way.
    while (writer.acknowledged().size() < 3)
        QThread::msleep(20);
    // Taken before the backup starts: these names must be in the copy, whereas a write
    // acknowledged later may fall on either side of it.
    const QStringList acknowledgedBefore = writer.acknowledged();
    const QString copy = server.temporaryPath() + QStringLiteral("/copy.sqlite");
    const Finished backup = runProgram({"--database", "sqlite:" + server.databaseFile(), "--backup-to", copy});
    // Comes before the checks because a failing QVERIFY returns from the test, and destroying a
    // QThread that is still running aborts the program.
    writer.finish();
    QVERIFY2(backup.exitCode == 0, backup.err.constData());
    QVERIFY(backup.out.contains("backup written to"));
    QVERIFY2(writer.acknowledged().size() > acknowledgedBefore.size(), "the server went on saving during the backup");

    QCOMPARE(sqliteCheck(copy, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(sqliteCheck(copy, QStringLiteral("PRAGMA foreign_key_check")), QStringLiteral("(no rows)"));
    // Masks out all but the two read bits and expects neither: mode 0600 passes, 0644 does not.
    QCOMPARE(QFileInfo(copy).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    auto restored = ServerProcess::onSqliteFile(copy);
    QVERIFY2(restored->isRunning(), qPrintable(restored->failure()));
    // Signing in with the original credentials shows that the account came across as well as the
    // workers.
    QVERIFY(!restored->signIn(company.email, company.password).isEmpty());
    const QStringList names = workerNames(*restored, company.dataId);
    for (int n = 0; n < 5; ++n)
        QVERIFY(names.contains(QStringLiteral("Before %1").arg(n)));
    for (const QString &name : acknowledgedBefore)
        QVERIFY2(names.contains(name), qPrintable(name));
}

// Targets are relative to the server's temporary folder, and each row runs the test once with a
// fresh server.
void ServerBackupTest::backupRefusesWhatItCannotDo_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("existing file") << "existing.sqlite" << "will not overwrite";
    QTest::newRow("missing folder") << "no/such/folder/copy.sqlite" << "does not exist";
}

void ServerBackupTest::backupRefusesWhatItCannotDo()
{
    if (ServerProcess::usesPostgres())
        QSKIP("PostgreSQL databases are backed up with pg_dump");
    QFETCH(QString, target);
    QFETCH(QString, messagePart);
    ServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    QFile existing(server.temporaryPath() + QStringLiteral("/existing.sqlite"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    // Closing flushes the text to disk before the backup program looks at the file.
    existing.close();
    const Finished backup = runProgram({"--database", "sqlite:" + server.databaseFile(), "--backup-to",
                                        server.temporaryPath() + QLatin1Char('/') + target});
    QCOMPARE(backup.exitCode, 2);
    QVERIFY2(QString::fromLocal8Bit(backup.err).contains(messagePart), backup.err.constData());
    // Checked for both rows: a refused backup must leave the file's contents as they were, also
    // when it was not the target.
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep me"));
}

CREWMARK_TEST_GUILESS_MAIN(ServerBackupTest)
#include "tst_server_backup.moc"
