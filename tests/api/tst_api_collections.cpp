// Collection loads, the two saves and the dashboard summary against a scripted server.

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#include <QCoro/QCoroTask>

#include "api/api_service.h"
#include "session/global.h"
#include "net/sql_literal.h"
#include "scriptable_http_server.h"
#include "sql_literal_reader.h"
#include "test_program.h"

using Response = ScriptableHttpServer::Response;

namespace {

const QByteArray kGateway = "/backend/getdata.php";
const QByteArray kInsert = "/backend/getdatasid.php";

const QByteArray kRestClients = R"([{"id": 1, "company_name": "Alpha"}, {"id": 2, "company_name": "Beta", "credit_limit": "2500"}])";
const QByteArray kGatewayClients = R"([{"id": 9, "company_name": "Newest"}, {"id": 3, "company_name": "Older"}])";

QStringList names(const QList<Client> &clients)
{
    QStringList out;
    for (const Client &c : clients)
        out.append(c.company_name);
    return out;
}

Client hostileClient()
{
    return Client(15, "O'Brien \"Best\" Builders\\", "CL-15", "Ann\nMarie", "a@b.om", "9", "CR",
                  "Way 1", "Sohar", "Net 45", 2500.5, 0, "Active");
}

} // namespace

class TestCollections : public QObject {
    Q_OBJECT

    ScriptableHttpServer *m_server = nullptr;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
    }
    void init()
    {
        global::resetSessionToInitial();
        m_server = new ScriptableHttpServer(this);
        QVERIFY(m_server->listen());
        global::serverUrl = m_server->baseUrl();
        global::dataId = QStringLiteral("cmk2p9x7q4m1z8_");
    }
    void cleanup()
    {
        delete m_server;
        m_server = nullptr;
    }

    void restListInServerOrder()
    {
        m_server->on("/api/clients", Response::json(kRestClients));
        const QList<Client> clients = QCoro::waitFor(ApiService::getClients()).value;
        QCOMPARE(names(clients), QStringList({"Alpha", "Beta"}));
        QCOMPARE(clients.at(1).credit_limit, 2500.0);
        QCOMPARE(m_server->requests().size(), 1);
        const auto request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/api/clients?dataid=cmk2p9x7q4m1z8_"));
        QCOMPARE(request.header("x-dataid"), QByteArray());
    }

    // A list of several megabytes arrives in many pieces and is read whole;
    // from a server on this machine it is asked for uncompressed, so that its
    // announced length can prove it complete.
    void largeListArrivesWhole()
    {
        QByteArray body = "[";
        for (int i = 0; i < 30000; ++i)
            body += (i ? "," : "") + QByteArray("{\"id\": ") + QByteArray::number(i + 1) + ", \"badge_no\": \"LB-"
                    + QByteArray::number(i) + "\", \"first_name\": \"Worker\", \"last_name\": \"Number "
                    + QByteArray::number(i) + "\", \"trade_name\": \"Steel Fixer\", \"visa_expiry\": \"2026-11-15\"}";
        body += "]";
        QVERIFY(body.size() > 4'000'000);
        m_server->on("/api/labours", Response::json(body));
        const ApiResult<QList<Labour>> workers = QCoro::waitFor(ApiService::getLabours());
        QVERIFY(workers.ok());
        QCOMPARE(workers.value.size(), 30000);
        QCOMPARE(workers.value.last().badge_no, QStringLiteral("LB-29999"));
        QCOMPARE(workers.value.at(12345).fullName(), QStringLiteral("Worker Number 12345"));
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().header("Accept-Encoding"), QByteArray("identity"));
    }

    // Clients and workers fall back to the gateway select, newest first.
    void gatewayFallback_data()
    {
        QTest::addColumn<Response>("rest");
        QTest::newRow("object instead of an array") << Response::json(R"({"clients": []})");
        QTest::newRow("third element a number") << Response::json(R"([{"id": 1}, {"id": 2}, 3])");
        QTest::newRow("status 500") << Response::json(kRestClients, 500);
        QTest::newRow("not JSON") << Response::text(200, "text/html", "<html>");
        QTest::newRow("undecodable") << Response::text(200, "application/json", "[{\"company_name\": \"\xC3(\"}]");
        QTest::newRow("connection cut") << Response::dropMidReply();
    }
    void gatewayFallback()
    {
        QFETCH(Response, rest);
        m_server->on("/api/clients", rest);
        m_server->on("/api/labours", rest);
        m_server->on(kGateway, Response::json(kGatewayClients));

        QCOMPARE(names(QCoro::waitFor(ApiService::getClients()).value), QStringList({"Newest", "Older"}));
        const QList<Labour> workers = QCoro::waitFor(ApiService::getLabours()).value;
        QCOMPARE(workers.size(), 2);
        QCOMPARE(workers.first().id, 9);

        const auto statements = m_server->requestsTo(kGateway);
        QCOMPARE(statements.size(), 2);
        QCOMPARE(statements.at(0).formField("coder"), QStringLiteral("SELECT * FROM `cmk2p9x7q4m1z8_clients` ORDER BY id DESC"));
        QCOMPARE(statements.at(1).formField("coder"), QStringLiteral("SELECT * FROM `cmk2p9x7q4m1z8_labours` ORDER BY id DESC"));
    }

    void failedGatewayGivesAnEmptyList()
    {
        m_server->on("/api/labours", Response::json("{}", 500));
        m_server->on(kGateway, Response::json("[1, 2]"));
        QCOMPARE(QCoro::waitFor(ApiService::getLabours()).value.size(), 0);
    }

    void restTimeOutFallsBack()
    {
        m_server->on("/api/labours", Response::stall());
        m_server->on(kGateway, Response::json(R"([{"id": 5, "first_name": "Late"}])"));
        QElapsedTimer clock;
        clock.start();
        const QList<Labour> workers = QCoro::waitFor(ApiService::getLabours()).value;
        QVERIFY2(clock.elapsed() >= 3900, "the REST read waits its 4 seconds");
        QCOMPARE(workers.size(), 1);
        QCOMPARE(workers.first().fullName(), QStringLiteral("Late"));
    }

    // Deployments, invoices and timesheets have no fallback.
    void loadsWithoutFallback_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("deployments") << QByteArray("/api/deployments");
        QTest::newRow("invoices") << QByteArray("/api/invoices");
        QTest::newRow("timesheets") << QByteArray("/api/timesheets");
    }
    void loadsWithoutFallback()
    {
        QFETCH(QByteArray, path);
        const QByteArray rows = R"([{"first_name": "Ali", "badge_no": "LB-1", "invoice_no": "INV-1"}, {"badge_no": "LB-2"}])";
        auto load = [&]() -> qsizetype {
            if (path == "/api/deployments")
                return QCoro::waitFor(ApiService::getDeployments()).value.size();
            if (path == "/api/invoices")
                return QCoro::waitFor(ApiService::getInvoices()).value.size();
            return QCoro::waitFor(ApiService::getTimesheets()).value.size();
        };
        m_server->on(kGateway, Response::json(rows));

        m_server->on(path, Response::json(rows));
        QCOMPARE(load(), 2);
        m_server->on(path, Response::json(rows, 500));
        QCOMPARE(load(), 0);
        m_server->on(path, Response::json(R"([{"badge_no": "LB-1"}, null])"));
        QCOMPARE(load(), 0);
        QCOMPARE(m_server->requestsTo(kGateway).size(), 0);
        QCOMPARE(m_server->requestsTo(path).size(), 3);
        QVERIFY(m_server->requestsTo(path).first().target.endsWith("?dataid=cmk2p9x7q4m1z8_"));
    }

    void readsDeploymentFields()
    {
        m_server->on("/api/deployments", Response::json(
            R"([{"first_name": "Ali", "last_name": null, "client_name": "Alpha", "agreed_hourly_rate": "4.25", "labour_id": 3}])"));
        const QList<Deployment> list = QCoro::waitFor(ApiService::getDeployments()).value;
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().worker_name, QStringLiteral("Ali"));
        QCOMPARE(list.first().client_name, QStringLiteral("Alpha"));
        QCOMPARE(list.first().agreed_hourly_rate, 4.25);
        QCOMPARE(list.first().site_name, QStringLiteral("Default Site"));
    }

    void saveSendsTheRecord()
    {
        m_server->on("/api/clients", Response::json(R"({"id": 15})"));
        QVERIFY(!QCoro::waitFor(ApiService::saveClient(hostileClient())).failed());
        QCOMPARE(m_server->requests().size(), 1);
        const auto request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/api/clients"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("x-dataid"), QByteArray("cmk2p9x7q4m1z8_"));
        QCOMPARE(request.body, hostileClient().toJson().toJson());
        QCOMPARE(Client::fromJson(QJsonDocument::fromJson(request.body).object()), hostileClient());
    }

    // A reply of any status is final; the gateway insert runs only without a reply.
    void saveOutcomes_data()
    {
        QTest::addColumn<Response>("rest");
        QTest::addColumn<Response>("insert");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("inserts");
        QTest::newRow("200") << Response::json("{}") << Response::text(200, "text/html", "42") << true << 0;
        QTest::newRow("400: no insert") << Response::json(R"({"error": "bad"})", 400) << Response::text(200, "text/html", "42") << false << 0;
        QTest::newRow("500: no insert") << Response::json("{}", 500) << Response::text(200, "text/html", "42") << false << 0;
        QTest::newRow("no reply, insert gives 42") << Response::dropMidReply() << Response::text(200, "text/html", "42\n") << true << 1;
        QTest::newRow("no reply, insert gives 0") << Response::dropMidReply() << Response::text(200, "text/html", "0") << false << 1;
        QTest::newRow("no reply, insert gives text") << Response::dropMidReply() << Response::text(200, "text/html", "error") << false << 1;
        QTest::newRow("no reply, insert fails") << Response::dropMidReply() << Response::dropMidReply() << false << 2;
    }
    void saveOutcomes()
    {
        QFETCH(Response, rest);
        QFETCH(Response, insert);
        QFETCH(bool, saved);
        QFETCH(int, inserts);
        m_server->on("/api/clients", rest);
        m_server->on("/api/labours", rest);
        m_server->on(kInsert, insert);
        QCOMPARE(!QCoro::waitFor(ApiService::saveClient(hostileClient())).failed(), saved);
        QCOMPARE(m_server->requestsTo(kInsert).size(), inserts);
        QCOMPARE(!QCoro::waitFor(ApiService::saveLabour(Labour::fromJson({}))).failed(), saved);
        QCOMPARE(m_server->requestsTo(kInsert).size(), 2 * inserts);
    }

    void clientInsertStatement()
    {
        m_server->on("/api/clients", Response::dropMidReply());
        m_server->on(kInsert, Response::text(200, "text/html", "16"));
        const Client c = hostileClient();
        QVERIFY(!QCoro::waitFor(ApiService::saveClient(c)).failed());
        const QString sql = m_server->requestsTo(kInsert).first().formField("coder");
        QCOMPARE(sql, QStringLiteral("INSERT INTO `cmk2p9x7q4m1z8_clients` (company_name, client_code, contact_person, "
                                     "email, phone, cr_tax_number, address, city, payment_terms, credit_limit, "
                                     "balance_due, status) VALUES (") + net::sqlString(c.company_name)
                          + ", 'CL-15', 'Ann\\nMarie', 'a@b.om', '9', 'CR', 'Way 1', 'Sohar', 'Net 45', 2500.5, 0, 'Active')");
        QCOMPARE(sqlStringLiterals(sql).value(), QStringList({c.company_name, c.client_code, c.contact_person, c.email,
                                                              c.phone, c.cr_tax_number, c.address, c.city,
                                                              c.payment_terms, c.status}));
    }

    void labourInsertStatement()
    {
        m_server->on("/api/labours", Response::dropMidReply());
        m_server->on(kInsert, Response::text(200, "text/html", "42"));
        const Labour l(77, "LB-77", "Ra'ed", "Al \"Hinai\"", "Oman", "Mason", "Skilled", "9", "P1", "2028-01-01",
                       "N1", "2027-01-01", "Valid", "2026-12-31", 1.75, 4, "Camp\\B", "Available",
                       QString("x") + QChar(0) + "y");
        QVERIFY(!QCoro::waitFor(ApiService::saveLabour(l)).failed());
        const QString sql = m_server->requestsTo(kInsert).first().formField("coder");
        QVERIFY2(sql.startsWith("INSERT INTO `cmk2p9x7q4m1z8_labours` (badge_no, first_name, last_name, nationality, "
                                "trade_name, skill_level, mobile, passport_no, passport_expiry, national_id, id_expiry, "
                                "visa_status, visa_expiry, hourly_cost_rate, hourly_billing_rate, camp_location, status, "
                                "notes) VALUES ('LB-77', "), qPrintable(sql));
        QVERIFY(sql.contains("'2026-12-31', 1.75, 4, 'Camp\\\\B'"));
        QVERIFY(!sql.contains("77,"));   // the id is not part of an insert
        QCOMPARE(sqlStringLiterals(sql).value(),
                 QStringList({l.badge_no, l.first_name, l.last_name, l.nationality, l.trade_name, l.skill_level,
                              l.mobile, l.passport_no, l.passport_expiry, l.national_id, l.id_expiry, l.visa_status,
                              l.visa_expiry, l.camp_location, l.status, l.notes}));
    }

    void unusableValuesNeverReachTheGateway()
    {
        m_server->on("/api/clients", Response::dropMidReply());
        m_server->on(kInsert, Response::text(200, "text/html", "42"));
        Client c = hostileClient();
        c.credit_limit = qQNaN();
        QVERIFY(QCoro::waitFor(ApiService::saveClient(c)).failed());
        global::dataId = QStringLiteral("cm` x");
        QVERIFY(QCoro::waitFor(ApiService::saveClient(hostileClient())).failed());
        QCOMPARE(m_server->requestsTo(kInsert).size(), 0);
    }

    void unreachableServer()
    {
        const QString url = m_server->baseUrl();
        delete m_server;
        m_server = nullptr;
        global::serverUrl = url;
        QVERIFY(QCoro::waitFor(ApiService::saveClient(hostileClient())).failed());
        QCOMPARE(QCoro::waitFor(ApiService::getClients()).value.size(), 0);

        const QVariantMap summary = QCoro::waitFor(ApiService::getDashboardSummary()).value;
        QCOMPARE(summary.value("totalLabours"), QVariant(12));
        QCOMPARE(summary.value("deployedLabours"), QVariant(8));
        QCOMPARE(summary.value("availableLabours"), QVariant(3));
        QCOMPARE(summary.value("benchUtilizationRate"), QVariant(67));
        QCOMPARE(summary.value("totalClients"), QVariant(4));
        QCOMPARE(summary.value("receivables"), QVariant(12050.0));
        QCOMPARE(summary.value("monthlyBilling"), QVariant(12050.0));
        QCOMPARE(summary.value("monthlyWages"), QVariant(3117.2));
        QCOMPARE(summary.value("netMargin"), QVariant(8932.8));
        QCOMPARE(summary.value("expiringVisasCount"), QVariant(2));
        const QVariantList alerts = summary.value("expiringVisas").toList();
        QCOMPARE(alerts.size(), 2);
        QCOMPARE(alerts.at(0).toMap(), (QVariantMap{{"badge_no", "LB-1007"}, {"first_name", "Yusuf"},
                                                    {"last_name", "Talib"}, {"trade_name", "General Helper"},
                                                    {"visa_expiry", "2026-10-31"}, {"status", "Available"}}));
        QCOMPARE(alerts.at(1).toMap(), (QVariantMap{{"badge_no", "LB-1004"}, {"first_name", "Nabil"},
                                                    {"last_name", "Qadri"}, {"trade_name", "Mason / Plasterer"},
                                                    {"visa_expiry", "2026-11-15"}, {"status", "Available"}}));
    }

    void dashboardRestObjectUnchanged()
    {
        m_server->on("/api/dashboard/summary", Response::json("{}"));
        QCOMPARE(QCoro::waitFor(ApiService::getDashboardSummary()).value, QVariantMap());
        m_server->on("/api/dashboard/summary", Response::json(R"({"totalLabours": 30, "netMargin": 1.5, "extra": "kept"})"));
        const QVariantMap summary = QCoro::waitFor(ApiService::getDashboardSummary()).value;
        QCOMPARE(summary.size(), 3);
        QCOMPARE(summary.value("totalLabours").toInt(), 30);
        QCOMPARE(summary.value("extra"), QVariant("kept"));
        QCOMPARE(m_server->requestsTo(kGateway).size(), 0);
        QCOMPARE(m_server->requests().first().target, QByteArray("/api/dashboard/summary?dataid=cmk2p9x7q4m1z8_"));
    }

    void dashboardFromGatewayCounts_data()
    {
        QTest::addColumn<QByteArray>("statusRows");
        QTest::addColumn<QByteArray>("clientRows");
        QTest::addColumn<QList<int>>("figures");   // total, deployed, available, rate, clients
        QTest::newRow("counted") << QByteArray(R"([{"status": "Deployed", "c": 5}, {"status": "Available", "c": "2"}, {"status": "On Leave", "c": 1}])")
                                 << QByteArray(R"([{"c": 3}])") << QList<int>{8, 5, 2, 63, 3};
        QTest::newRow("letter case counts toward the total only")
            << QByteArray(R"([{"status": "deployed", "c": 4}, {"status": "AVAILABLE", "c": 2}])")
            << QByteArray(R"([{"c": "0"}])") << QList<int>{6, 8, 3, 0, 4};
        QTest::newRow("none deployed: replacement count, real rate")
            << QByteArray(R"([{"status": "Available", "c": 5}])") << QByteArray("[]") << QList<int>{5, 8, 5, 0, 4};
        QTest::newRow("lenient counts") << QByteArray(R"([{"status": "Deployed", "c": null}, {"status": "Available", "c": "x"}, {"status": null, "c": 1.5}])")
                                        << QByteArray(R"([{"c": " 7 "}])") << QList<int>{12, 8, 3, 67, 7};
        QTest::newRow("one in three: 33") << QByteArray(R"([{"status": "Deployed", "c": 1}, {"status": "Available", "c": 2}])")
                                          << QByteArray(R"([{"c": 1}])") << QList<int>{3, 1, 2, 33, 1};
        QTest::newRow("gateway error object") << QByteArray(R"({"error": "x"})") << QByteArray(R"({"error": "x"})")
                                              << QList<int>{12, 8, 3, 67, 4};
    }
    void dashboardFromGatewayCounts()
    {
        QFETCH(QByteArray, statusRows);
        QFETCH(QByteArray, clientRows);
        QFETCH(QList<int>, figures);
        m_server->on("/api/dashboard/summary", Response::json("[]"));
        m_server->on(kGateway, QList<Response>{Response::json(statusRows), Response::json(clientRows)});
        const QVariantMap summary = QCoro::waitFor(ApiService::getDashboardSummary()).value;
        QCOMPARE(summary.value("totalLabours").toInt(), figures[0]);
        QCOMPARE(summary.value("deployedLabours").toInt(), figures[1]);
        QCOMPARE(summary.value("availableLabours").toInt(), figures[2]);
        QCOMPARE(summary.value("benchUtilizationRate").toInt(), figures[3]);
        QCOMPARE(summary.value("totalClients").toInt(), figures[4]);
        QCOMPARE(summary.value("expiringVisas").toList().size(), 2);
        QCOMPARE(summary.value("monthlyWages"), QVariant(3117.2));

        const auto statements = m_server->requestsTo(kGateway);
        QCOMPARE(statements.size(), 2);
        QCOMPARE(statements.at(0).formField("coder"),
                 QStringLiteral("SELECT status, COUNT(*) as c FROM `cmk2p9x7q4m1z8_labours` GROUP BY status"));
        QCOMPARE(statements.at(1).formField("coder"), QStringLiteral("SELECT COUNT(*) as c FROM `cmk2p9x7q4m1z8_clients`"));
    }

    // Every request of one save carries the same Idempotency-Key: the HTTP
    // stack's own resend after a connection closed before the answer, and the
    // gateway insert after no answer at all. The next save is a new action
    // with a new key.
    void savesCarryOneKeyPerAction()
    {
        m_server->on("/api/clients", QList<Response>{Response::dropBeforeReply(), Response::json(R"({"id": 15})")});
        QVERIFY(!QCoro::waitFor(ApiService::saveClient(hostileClient())).failed());
        const auto resent = m_server->requestsTo("/api/clients");
        QCOMPARE(resent.size(), 2);
        const QByteArray key = resent.first().header("Idempotency-Key");
        QCOMPARE(key.size(), 36);
        QCOMPARE(resent.last().header("Idempotency-Key"), key);

        m_server->clear();
        m_server->on("/api/labours", Response::dropBeforeReply());
        m_server->on(kInsert, QList<Response>{Response::dropBeforeReply(), Response::text(200, "text/plain", "42")});
        QVERIFY(!QCoro::waitFor(ApiService::saveLabour(Labour::fromJson({}))).failed());
        QSet<QByteArray> keys;
        for (const auto &request : m_server->requests())
            keys.insert(request.header("Idempotency-Key"));
        QVERIFY(m_server->requestsTo(kInsert).size() >= 2);
        QCOMPARE(keys.size(), 1);
        QVERIFY(!keys.contains(key));
        QVERIFY(!keys.contains(QByteArray()));

        m_server->clear();
        m_server->on("/api/deployments", Response::json("{}"));
        QVERIFY(QCoro::waitFor(ApiService::postJson("api/deployments", OrderedJsonObject{{"labour_id", 3}})).ok());
        QVERIFY(QCoro::waitFor(ApiService::postJson("api/deployments", OrderedJsonObject{{"labour_id", 3}})).ok());
        const auto posts = m_server->requestsTo("/api/deployments");
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.first().header("Idempotency-Key").size(), 36);
        QVERIFY(posts.first().header("Idempotency-Key") != posts.last().header("Idempotency-Key"));
    }

    void screenRestHelpers()
    {
        m_server->on("/api/payroll", Response::text(200, "application/json; charset=iso-8859-1", "[{\"n\": \"Jos\xE9\"}]"));
        const RestResult got = QCoro::waitFor(ApiService::getJson("api/payroll"));
        QVERIFY(got.ok());
        QVERIFY(got.jsonOk);
        QCOMPARE(got.json.toArray().first().toObject().value("n").toString(), QStringLiteral("Jos\u00E9"));
        QCOMPARE(m_server->requests().last().target, QByteArray("/api/payroll?dataid=cmk2p9x7q4m1z8_"));

        m_server->on("/api/crm/quotations", Response::json("not json"));
        const RestResult bad = QCoro::waitFor(ApiService::getJson("api/crm/quotations"));
        QVERIFY(bad.ok());
        QVERIFY(!bad.jsonOk);
        QVERIFY(!bad.error.isEmpty());

        m_server->on("/api/deployments", Response::json("{}", 201));
        const OrderedJsonObject body{{"labour_id", 3}, {"client_id", 1}, {"site_id", 1}, {"agreed_hourly_rate", 3.5}};
        const RestResult posted = QCoro::waitFor(ApiService::postJson("api/deployments", body));
        QVERIFY(posted.replied);
        QCOMPARE(posted.status, 201);
        QVERIFY(!posted.ok());
        const auto request = m_server->requests().last();
        QCOMPARE(request.header("x-dataid"), QByteArray("cmk2p9x7q4m1z8_"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.body, QByteArray(R"({"labour_id":3,"client_id":1,"site_id":1,"agreed_hourly_rate":3.5})"));
    }
};

CREWMARK_TEST_GUILESS_MAIN(TestCollections)
#include "tst_api_collections.moc"
