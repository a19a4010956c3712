// Several servers on one database, as behind a load balancer: what one writes
// the other reads, and numbers handed out at the same moment never collide.

#include "server_process.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QSet>
#include <QtTest>
#include "test_program.h"

// Runs real server processes against one database and checks them from outside, over HTTP. The
// first test registers a company through one server, reads it through the other, then posts
// quotations to both in turn and compares the numbers handed out with what each server lists. The
// second ends the database sessions under a running server and counts how many later requests
// fail. Each test starts its own server, so neither depends on the other's data.
class ServerSharedDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void twoServersShareOneDatabase();
    void lostConnectionsAreReopened();
};

void ServerSharedDatabaseTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
}

void ServerSharedDatabaseTest::twoServersShareOneDatabase()
{
    ServerProcess first;
    QVERIFY2(first.isRunning(), qPrintable(first.failure()));
    const auto second = first.another();
    QVERIFY2(second->isRunning(), qPrintable(second->failure()));

    const Registration company = first.registerCompany();
    QVERIFY(company.ok());
    // The account was made through the first server, so a login here that returns the same dataid
    // shows the second reads the same rows.
    QCOMPARE(second->postJson("backend/api.php?action=login", {{"emailid", company.email}, {"password", company.password}})
                 .object().value("user").toObject().value("dataid").toString(), company.dataId);
    QCOMPARE(first.postJson("api/labours", {{"first_name", "Shared"}}, company.dataId).status, 200);
    QCOMPARE(second->get("api/labours?dataid=" + company.dataId).array().size(), 1);

    // Quotations posted to both servers at once.
    QNetworkAccessManager manager;
    QStringList numbers;
    // These counters need no lock: the reply handlers change them from this thread's event loop.
    int pending = 0;
    int failures = 0;
    constexpr int total = 24;
    for (int i = 0; i < total; ++i) {
        // Even i goes to the first server and odd i to the second, 12 requests each.
        const ServerProcess &target = i % 2 ? *second : first;
        QNetworkRequest request(target.url("api/crm/quotations"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("x-dataid", company.dataId.toUtf8());
        request.setRawHeader("Authorization", "Bearer " + company.token.toUtf8());
        QNetworkReply *reply = manager.post(request, QJsonDocument(QJsonObject{{"client_name", QStringLiteral("Client %1").arg(i)}})
                                                         .toJson(QJsonDocument::Compact));
        ++pending;
        // The reply is captured by value because the pointer ends with each loop pass, while the
        // counters outlive the loop and are shared by reference.
        QObject::connect(reply, &QNetworkReply::finished, &manager, [&, reply] {
            --pending;
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
                numbers << QJsonDocument::fromJson(reply->readAll()).object().value("quote_no").toString();
            else
                ++failures;
            reply->deleteLater();
        });
    }
    // The waiting runs the event loop, which is what lets the handlers fire and bring pending down
    // to 0.
    QTRY_COMPARE_WITH_TIMEOUT(pending, 0, 120000);
    QCOMPARE(failures, 0);
    // The set drops duplicates: one number given out twice would leave 23 of 24.
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), total);
    QCOMPARE(first.get("api/crm/quotations?dataid=" + company.dataId).array().size(), total);
    QCOMPARE(second->get("api/crm/quotations?dataid=" + company.dataId).array().size(), total);
}

void ServerSharedDatabaseTest::lostConnectionsAreReopened()
{
    if (!ServerProcess::usesPostgres())
        QSKIP("a lost connection is a PostgreSQL matter");
    ServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    const Registration company = server.registerCompany();
    QVERIFY(company.ok());
    // Several worker threads hold a connection each.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(server.get("api/clients?dataid=" + company.dataId).status, 200);

    // The database ends every session, as a restart would.
    const QString name = QUrl(server.databaseUrl()).path().mid(1);
    QProcess psql;
    // The URL must name a database other than the server's, or psql would end its own session too
    // and not exit with 0.
    psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), qEnvironmentVariable("CREWMARK_TEST_PG_URL"),
                                        QStringLiteral("-c"),
                                        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'").arg(name)});
    QVERIFY(psql.waitForFinished(60000));
    QCOMPARE(psql.exitCode(), 0);

    int failed = 0;
    for (int i = 0; i < 8; ++i)
        failed += server.get("api/clients?dataid=" + company.dataId).status != 200;
    // One request may be lost on finding its connection gone; a second failure among the eight
    // means connections stay broken.
    QVERIFY2(failed <= 1, qPrintable(QString::number(failed)));
    QCOMPARE(server.postJson("api/clients", {{"company_name", "After Restart LLC"}}, company.dataId).status, 200);
    QCOMPARE(server.get("api/clients?dataid=" + company.dataId).array().size(), 1);
}

CREWMARK_TEST_GUILESS_MAIN(ServerSharedDatabaseTest)
#include "tst_server_shared_database.moc"
