// A server killed with SIGKILL in the middle of a stream of writes restarts with
// every acknowledged write present, its books consistent and one change record
// for each stored write (none lost, none without its write), on SQLite and on
// PostgreSQL; a server whose PostgreSQL connections are ended under it answers
// the next requests as before.

#include "database_behind.h"
#include "server_process.h"

#include <QNetworkAccessManager>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <sys/types.h>
#include "test_program.h"

class ServerCrashTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CREWMARK_REQUIRE_SERVER_BACKEND(); }
    void acknowledgedWritesSurviveAKill();
    void endedDatabaseConnectionsAreOpenedAgain();
};

// PostgreSQL ends every connection of the server (pg_terminate_backend, as a
// restart of the database does): the next requests on every worker are
// answered, not 500, and each write is made once.
void ServerCrashTest::endedDatabaseConnectionsAreOpenedAgain()
{
    if (!ServerProcess::usesPostgres())
        QSKIP("a SQLite file has no connection that the database could end");
    ServerProcess server({"--threads", "4"});
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    const Registration company = server.registerCompany();
    QVERIFY(company.ok());
    const QString list = "api/labours?dataid=" + company.dataId;
    int written = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 12; ++i) // every worker has its connection open
            QCOMPARE(server.get(list).status, 200);
        QString error;
        QVERIFY2(execOnDatabase(server, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                        "WHERE datname = current_database() AND pid <> pg_backend_pid()", &error),
                 qPrintable(error));
        for (int i = 0; i < 8; ++i) {
            const HttpReply read = server.get(list);
            QVERIFY2(read.status == 200, read.body.constData());
            const HttpReply write = server.postJson("api/labours", {{"first_name", QStringLiteral("After %1").arg(written)}}, company.dataId);
            QVERIFY2(write.status == 200, write.body.constData());
            ++written;
        }
    }
    QCOMPARE(server.get(list).array().size(), written);
}

void ServerCrashTest::acknowledgedWritesSurviveAKill()
{
    ServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    const Registration company = server.registerCompany();
    QVERIFY(company.ok());

    // Four writers keep requests in flight: workers and expense vouchers (one
    // voucher is several rows in one transaction).
    QNetworkAccessManager manager;
    QSet<QString> workers;
    QSet<QString> vouchers;
    int inFlight = 0;
    int sent = 0;
    bool killed = false;
    constexpr int killAfter = 160;
    std::function<void()> sendOne = [&] {
        const int n = ++sent;
        const bool expense = n % 2 == 0;
        QNetworkRequest request(server.url(expense ? "api/accounting/expenses" : "api/labours"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("x-dataid", company.dataId.toUtf8());
        request.setRawHeader("Authorization", "Bearer " + company.token.toUtf8());
        const QJsonObject body = expense
            ? QJsonObject{{"category", "Catering"}, {"description", QStringLiteral("Mess %1").arg(n)}, {"amount", 10.5}, {"reference_no", QString::number(n)}}
            : QJsonObject{{"badge_no", QStringLiteral("K-%1").arg(n)}, {"first_name", "Crash"}, {"status", "Available"}};
        QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        ++inFlight;
        QObject::connect(reply, &QNetworkReply::finished, &manager, [&, reply, expense, n] {
            --inFlight;
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
                if (expense)
                    vouchers << QJsonDocument::fromJson(reply->readAll()).object().value("voucher_no").toString();
                else
                    workers << QStringLiteral("K-%1").arg(n);
            }
            reply->deleteLater();
            if (killed)
                return;
            if (workers.size() + vouchers.size() >= killAfter) {
                killed = true;
                ::kill(pid_t(server.pid()), SIGKILL);
                return;
            }
            sendOne();
        });
    };
    for (int i = 0; i < 4; ++i)
        sendOne();
    QTRY_VERIFY_WITH_TIMEOUT(killed, 240000);
    QTRY_COMPARE_WITH_TIMEOUT(inFlight, 0, 60000);
    server.kill(); // reaps the killed process

    QVERIFY2(server.restart(), qPrintable(server.failure()));
    QSet<QString> storedWorkers;
    for (const QJsonValue &row : server.get("api/labours?dataid=" + company.dataId).array())
        storedWorkers << row.toObject().value("badge_no").toString();
    for (const QString &badge : workers)
        QVERIFY2(storedWorkers.contains(badge), qPrintable(badge));

    QSet<QString> storedVouchers;
    const QJsonArray expenses = server.get("api/accounting/expenses?dataid=" + company.dataId).array();
    for (const QJsonValue &row : expenses)
        storedVouchers << row.toObject().value("voucher_no").toString();
    for (const QString &voucher : vouchers)
        QVERIFY2(storedVouchers.contains(voucher), qPrintable(voucher));
    QCOMPARE(storedVouchers.size(), int(expenses.size())); // no number handed out twice

    // Every stored voucher is whole in the ledger, and the summary agrees.
    QMap<QString, int> lines;
    double credits = 0;
    for (const QJsonValue &line : server.get("api/accounting/ledgers?dataid=" + company.dataId).array()) {
        lines[line.toObject().value("voucher_no").toString()] += 1;
        credits += line.toObject().value("credit").toDouble();
    }
    QCOMPARE(lines.size(), storedVouchers.size());
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        QCOMPARE(it.value(), 2);
    const QJsonObject summary = server.get("api/accounting/summary?dataid=" + company.dataId).object();
    QVERIFY(std::fabs(summary.value("bankBalance").toDouble() + 10.5 * double(expenses.size())) < 0.001);
    QVERIFY(std::fabs(credits - 10.5 * double(expenses.size())) < 0.001);

    // One change record per stored write, and none for a write that was lost:
    // each is written in the transaction of its write.
    QMap<QString, int> workerChanges;
    QMap<QString, int> voucherChanges;
    QString before;
    for (;;) {
        const QJsonArray page = server.get(QStringLiteral("api/changes?dataid=%1&limit=500%2").arg(company.dataId, before)).array();
        for (const QJsonValue &value : page) {
            const QJsonObject change = value.toObject();
            QString key;
            for (const QJsonValue &field : change.value("fields").toArray()) {
                const QString name = field.toObject().value("field").toString();
                if (name == QLatin1String("badge_no") || name == QLatin1String("voucher_no"))
                    key = field.toObject().value("new").toString();
            }
            if (change.value("record_type").toString() == QLatin1String("worker") && change.value("action").toString() == QLatin1String("create"))
                workerChanges[key] += 1;
            else if (change.value("record_type").toString() == QLatin1String("expense"))
                voucherChanges[key] += 1;
        }
        if (page.size() < 500)
            break;
        before = QStringLiteral("&before=%1").arg(page.last().toObject().value("id").toInteger());
    }
    QCOMPARE(QSet<QString>(workerChanges.keyBegin(), workerChanges.keyEnd()), storedWorkers);
    QCOMPARE(QSet<QString>(voucherChanges.keyBegin(), voucherChanges.keyEnd()), storedVouchers);
    for (int count : std::as_const(workerChanges))
        QCOMPARE(count, 1);
    for (int count : std::as_const(voucherChanges))
        QCOMPARE(count, 1);

    // Writes go on after the restart.
    QCOMPARE(server.postJson("api/labours", {{"first_name", "After"}}, company.dataId).status, 200);
    server.stop();
    if (ServerProcess::usesPostgres())
        return;

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(server.databaseFile());
    QVERIFY(db.open());
    {
        QSqlQuery check(db);
        QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")));
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(check.exec(QStringLiteral("PRAGMA foreign_key_check")));
        QVERIFY(!check.next());
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

CREWMARK_TEST_GUILESS_MAIN(ServerCrashTest)
#include "tst_server_crash.moc"
