// Lists are kept between requests while a company's data is unchanged: every
// way of writing ends them, on the server that wrote and on another server of
// the same database, and a kept list is the same text as a fresh one.

#include "database_behind.h"
#include "server_process.h"

#include <QtTest>

#include <csignal>

#include <memory>
#include "test_program.h"

namespace {

// "$client" and "$worker" in a body stand for the fixture's record ids.
QJsonObject withIds(QJsonObject body, qint64 client, qint64 worker)
{
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.value() == QLatin1String("$client"))
            it.value() = client;
        else if (it.value() == QLatin1String("$worker"))
            it.value() = worker;
    }
    return body;
}

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class ServerKeptListsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyWriteEndsTheKeptList_data();
    void everyWriteEndsTheKeptList();
    void keptListIsTheFreshOne();
    void rowChangedByHandIsSeenAfterSighup();

private:
    HttpReply list(const ServerProcess &server, const QString &path, const QString &dataId) const;

    std::unique_ptr<ServerProcess> m_first;
    std::unique_ptr<ServerProcess> m_second;
};

void ServerKeptListsTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_first = std::make_unique<ServerProcess>();
    QVERIFY2(m_first->isRunning(), qPrintable(m_first->failure()));
    m_second = m_first->another();
    QVERIFY2(m_second->isRunning(), qPrintable(m_second->failure()));
}

// A list path: a REST address ("api/…?dataid=") or, starting with "SELECT", a
// gateway statement for the company's table ("D" stands for the data id).
HttpReply ServerKeptListsTest::list(const ServerProcess &server, const QString &path, const QString &dataId) const
{
    if (path.startsWith(QLatin1String("SELECT")))
        return server.gateway(QStringLiteral("getdata.php"), QString(path).replace(QStringLiteral("`D"), QLatin1Char('`') + dataId));
    return server.get(path + QStringLiteral("?dataid=") + dataId);
}

void ServerKeptListsTest::everyWriteEndsTheKeptList_data()
{
    QTest::addColumn<QString>("write");    // a REST address, or "gateway" for the gateway insert
    QTest::addColumn<QJsonObject>("body"); // the JSON body, or {"statement": …} for the gateway
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("shows");    // a text the list holds after the write, not before

    QTest::newRow("new client") << "api/clients" << object(R"({"company_name": "Newly Kept LLC"})") << "api/clients"
                                << "Newly Kept LLC";
    QTest::newRow("client edited, newest first through the gateway")
        << "api/clients" << object(R"({"id": "$client", "city": "Sohar"})") << "SELECT * FROM `Dclients` ORDER BY id DESC"
        << "\"city\":\"Sohar\"";
    QTest::newRow("new worker") << "api/labours" << object(R"({"first_name": "Anand"})") << "api/labours" << "Anand";
    QTest::newRow("worker edited") << "api/labours" << object(R"({"id": "$worker", "notes": "moved camp"})")
                                   << "SELECT * FROM `Dlabours` ORDER BY id DESC" << "moved camp";
    QTest::newRow("gateway insert")
        << "gateway"
        << QJsonObject{{"statement", "INSERT INTO `Dlabours` (badge_no, first_name, last_name, nationality, trade_name, skill_level, "
                                     "mobile, passport_no, passport_expiry, national_id, id_expiry, visa_status, visa_expiry, "
                                     "hourly_cost_rate, hourly_billing_rate, camp_location, status, notes) VALUES ('G-1', 'Gateway', "
                                     "'Kept', '', 'Mason', 'Skilled', '', '', '', '', '', 'Valid', '', 1.5, 3, 'Main Camp', "
                                     "'Available', '')"}}
        << "api/labours" << "\"first_name\":\"Gateway\"";
    QTest::newRow("mobilisation: the worker") << "api/deployments" << object(R"({"labour_id": "$worker", "client_id": "$client"})")
                                              << "api/labours" << "\"status\":\"Deployed\"";
    QTest::newRow("mobilisation: the deployments") << "api/deployments" << object(R"({"labour_id": "$worker", "client_id": "$client"})")
                                                   << "api/deployments" << "\"site_name\":\"Default Site\"";
    QTest::newRow("receipt: the client's balance") << "api/accounting/receipts"
                                                   << object(R"({"client_name": "Kept Client LLC", "amount": 40.5})")
                                                   << "api/clients" << "\"balance_due\":59.5";
    QTest::newRow("receipt: the ledger") << "api/accounting/receipts" << object(R"({"client_name": "Kept Client LLC", "amount": 40.5})")
                                         << "api/accounting/ledgers" << "40.5";
    QTest::newRow("receipt: the receipts") << "api/accounting/receipts"
                                           << object(R"({"client_name": "Kept Client LLC", "amount": 40.5})")
                                           << "api/accounting/receipts" << "Kept Client LLC";
    QTest::newRow("expense") << "api/accounting/expenses"
                             << object(R"({"category": "Transport", "amount": 12, "description": "bus fuel kept"})")
                             << "api/accounting/expenses" << "bus fuel kept";
    QTest::newRow("quotation") << "api/crm/quotations" << object(R"({"client_name": "Quoted Kept Co"})") << "api/crm/quotations"
                               << "Quoted Kept Co";
}

void ServerKeptListsTest::everyWriteEndsTheKeptList()
{
    QFETCH(QString, write);
    QFETCH(QJsonObject, body);
    QFETCH(QString, list);
    QFETCH(QString, shows);

    const Registration company = m_first->registerCompany();
    QVERIFY(company.ok());
    const HttpReply client = m_first->postJson("api/clients", object(R"({"company_name": "Kept Client LLC", "balance_due": 100})"),
                                               company.dataId);
    const HttpReply worker = m_first->postJson("api/labours", object(R"({"first_name": "Kept Worker"})"), company.dataId);
    QCOMPARE(client.status, 200);
    QCOMPARE(worker.status, 200);

    // Both servers keep the list as it is now.
    for (const ServerProcess *server : {m_first.get(), m_second.get()}) {
        for (int i = 0; i < 2; ++i) {
            const HttpReply before = this->list(*server, list, company.dataId);
            QCOMPARE(before.status, 200);
            QVERIFY2(!before.body.contains(shows.toUtf8()), before.body.constData());
        }
    }

    const HttpReply written = write == QLatin1String("gateway")
        ? m_first->gateway(QStringLiteral("getdatasid.php"),
                           body.value("statement").toString().replace(QStringLiteral("`D"), QLatin1Char('`') + company.dataId))
        : m_first->postJson(write, withIds(body, client.object().value("id").toInteger(), worker.object().value("id").toInteger()),
                            company.dataId);
    QVERIFY2(written.status == 200, written.body.constData());

    for (const ServerProcess *server : {m_second.get(), m_first.get()}) {
        const HttpReply after = this->list(*server, list, company.dataId);
        QCOMPARE(after.status, 200);
        QVERIFY2(after.body.contains(shows.toUtf8()), after.body.constData());
    }
}

void ServerKeptListsTest::keptListIsTheFreshOne()
{
    const Registration company = m_first->registerCompany();
    QVERIFY(company.ok());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_first->postJson("api/labours", {{"first_name", QStringLiteral("Worker %1").arg(i)}, {"hourly_cost_rate", 1.25 + i}},
                                   company.dataId).status, 200);
    const HttpReply kept = list(*m_first, "api/labours", company.dataId);
    QCOMPARE(list(*m_first, "api/labours", company.dataId).body, kept.body);
    // A server that has kept nothing yet renders it afresh.
    const auto fresh = m_first->another();
    QVERIFY2(fresh->isRunning(), qPrintable(fresh->failure()));
    QCOMPARE(list(*fresh, "api/labours", company.dataId).body, kept.body);
    QCOMPARE(kept.array().size(), 3);
}

// A row changed in the database behind the servers' back moves no data
// version: the kept list is served until a write through a server, or until
// the server is told to drop what it keeps (SIGHUP).
void ServerKeptListsTest::rowChangedByHandIsSeenAfterSighup()
{
    const Registration company = m_first->registerCompany();
    QVERIFY(company.ok());
    QCOMPARE(m_first->postJson("api/labours", {{"first_name", "Hand"}, {"notes", "as saved"}}, company.dataId).status, 200);
    QVERIFY(list(*m_first, "api/labours", company.dataId).body.contains("as saved"));
    QString error;
    QVERIFY2(execOnDatabase(*m_first, QStringLiteral("UPDATE labours SET notes = 'changed by hand' WHERE company_id = "
                                                     "(SELECT id FROM companies WHERE data_id = '%1')").arg(company.dataId), &error),
             qPrintable(error));
    QVERIFY(list(*m_first, "api/labours", company.dataId).body.contains("as saved"));

    QCOMPARE(::kill(pid_t(m_first->pid()), SIGHUP), 0);
    QByteArray shown;
    const QDeadlineTimer deadline(15000);
    while (!(shown = list(*m_first, "api/labours", company.dataId).body).contains("changed by hand") && !deadline.hasExpired())
        QTest::qWait(50); // the signal is taken on the server's own time
    QVERIFY2(shown.contains("changed by hand"), shown.constData());
    QVERIFY(m_first->output().contains("kept list replies dropped on SIGHUP"));
    QCOMPARE(m_first->get(QStringLiteral("healthz")).status, 200); // and the server goes on
}

CREWMARK_TEST_GUILESS_MAIN(ServerKeptListsTest)
#include "tst_server_kept_lists.moc"
