// Mobilisation, payroll, accounting and the sales pipeline against the real
// server: each answer agrees with the others.

#include "server_process.h"

#include <QDate>
#include <QtTest>

#include <cmath>
#include "test_program.h"

namespace {

bool near(double a, double b)
{
    return std::fabs(a - b) < 0.0015;
}

QJsonObject byKey(const QJsonArray &rows, const char *key, const QString &value)
{
    for (const QJsonValue &row : rows)
        if (row.toObject().value(QLatin1String(key)).toString() == value)
            return row.toObject();
    return {};
}

QJsonObject deployment(qint64 labour, qint64 client)
{
    return QJsonObject{{"labour_id", labour}, {"client_id", client}, {"site_id", 1},
                       {"start_date", QDate::currentDate().toString(Qt::ISODate)}, {"agreed_hourly_rate", 4.0},
                       {"agreed_ot_rate", 5.0}, {"shift_type", "Night Shift"}, {"notes", "PO 7781"}};
}

} // namespace

class ServerFinanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mobilisationDeploysTheWorker();
    void refusedMobilisationChangesNothing_data();
    void refusedMobilisationChangesNothing();
    void payrollFollowsTimesheetsAndCostRates();
    void payrollPeriodCanBeChosen();
    void ledgerIsBalancedAndSummaryReadsIt();
    void receiptPostsEverywhere();
    void expensePostsEverywhere();
    void refusedPostingChangesNothing_data();
    void refusedPostingChangesNothing();
    void quotationsAreNumberedAndSent();
    void refusedQuotation_data();
    void refusedQuotation();
    void commissionFollowsSignedQuotations();

private:
    HttpReply demo(const char *resource) const { return m_server->get(QStringLiteral("api/%1?dataid=cmdemo_").arg(QLatin1String(resource))); }
    QJsonObject summary() const { return demo("accounting/summary").object(); }

    std::unique_ptr<ServerProcess> m_server;
    Registration m_company;
    qint64 m_worker = 0;
    qint64 m_client = 0;
};

void ServerFinanceTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>(QStringList{QStringLiteral("--demo")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    m_company = m_server->registerCompany();
    QVERIFY(m_company.ok());
    m_worker = m_server->postJson("api/labours", {{"badge_no", "LB-3001"}, {"first_name", "Hasib"}, {"last_name", "Morshed"},
                                                  {"trade_name", "Certified Electrician"}, {"hourly_billing_rate", 4.5}, {"status", "Available"}},
                                  m_company.dataId).object().value("id").toInteger();
    m_client = m_server->postJson("api/clients", {{"company_name", "Galfar Engineering & Contracting"}}, m_company.dataId)
                   .object().value("id").toInteger();
    QVERIFY(m_worker > 0 && m_client > 0);
}

void ServerFinanceTest::mobilisationDeploysTheWorker()
{
    const Registration company = m_server->registerCompany();
    const qint64 worker = m_server->postJson("api/labours", {{"badge_no", "LB-1"}, {"first_name", "Arjun"}, {"last_name", "Thapa"},
                                                             {"trade_name", "Steel Fixer"}, {"status", "Available"}}, company.dataId)
                              .object().value("id").toInteger();
    const qint64 client = m_server->postJson("api/clients", {{"company_name", "Sohar Port Builders"}}, company.dataId).object().value("id").toInteger();
    const HttpReply reply = m_server->postJson("api/deployments", deployment(worker, client), company.dataId);
    QCOMPARE(reply.status, 200);

    const QJsonArray list = m_server->get("api/deployments?dataid=" + company.dataId).array();
    QCOMPARE(list.size(), 1);
    const QJsonObject d = list.first().toObject();
    QCOMPARE(d.value("first_name").toString(), QStringLiteral("Arjun"));
    QCOMPARE(d.value("last_name").toString(), QStringLiteral("Thapa"));
    QCOMPARE(d.value("badge_no").toString(), QStringLiteral("LB-1"));
    QCOMPARE(d.value("trade_name").toString(), QStringLiteral("Steel Fixer"));
    QCOMPARE(d.value("client_name").toString(), QStringLiteral("Sohar Port Builders"));
    QCOMPARE(d.value("site_name").toString(), QStringLiteral("Default Site"));
    QCOMPARE(d.value("shift_type").toString(), QStringLiteral("Night Shift"));
    QCOMPARE(d.value("agreed_hourly_rate").toDouble(), 4.0);
    QCOMPARE(d.value("start_date").toString(), QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(m_server->get("api/labours?dataid=" + company.dataId).array().first().toObject().value("status").toString(),
             QStringLiteral("Deployed"));
    QCOMPARE(m_server->get("api/dashboard/summary?dataid=" + company.dataId).object().value("deployedLabours").toInt(), 1);
}

void ServerFinanceTest::refusedMobilisationChangesNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::newRow("unknown worker") << "labour_id=999999" << 404;
    QTest::newRow("unknown client") << "client_id=999999" << 404;
    QTest::newRow("another company's worker") << "labour_id=demo" << 404;
    QTest::newRow("unknown site") << "site_id=7" << 404;
    QTest::newRow("worker id as text") << "labour_id=text" << 400;
    QTest::newRow("no client id") << "client_id=none" << 400;
    QTest::newRow("start date not a date") << "start_date=31/12/2026" << 400;
    QTest::newRow("negative rate") << "agreed_hourly_rate=-1" << 400;
}

void ServerFinanceTest::refusedMobilisationChangesNothing()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QJsonObject body = deployment(m_worker, m_client);
    const QString key = change.section('=', 0, 0);
    const QString value = change.section('=', 1);
    if (value == "none")
        body.remove(key);
    else if (value == "text")
        body.insert(key, QString::number(m_worker));
    else if (value == "demo")
        body.insert(key, demo("labours").array().first().toObject().value("id").toInteger());
    else if (key == "start_date")
        body.insert(key, value);
    else
        body.insert(key, value.toDouble());
    const HttpReply reply = m_server->postJson("api/deployments", body, m_company.dataId);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.error().isEmpty());
    QCOMPARE(m_server->get("api/deployments?dataid=" + m_company.dataId).array().size(), 0);
    QCOMPARE(m_server->get("api/labours?dataid=" + m_company.dataId).array().first().toObject().value("status").toString(),
             QStringLiteral("Available"));
    QCOMPARE(demo("labours").array().first().toObject().value("status").toString(), QStringLiteral("Deployed"));
}

void ServerFinanceTest::payrollFollowsTimesheetsAndCostRates()
{
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    QMap<QString, std::pair<double, double>> hours; // badge → regular, overtime
    for (const QJsonValue &t : demo("timesheets").array()) {
        const QJsonObject row = t.toObject();
        if (!row.value("work_date").toString().startsWith(month))
            continue;
        auto &h = hours[row.value("badge_no").toString()];
        h.first += row.value("regular_hours").toDouble();
        h.second += row.value("overtime_hours").toDouble();
    }
    const QJsonArray workers = demo("labours").array();
    const QJsonArray payroll = demo("payroll").array();
    QVERIFY(!hours.isEmpty());
    QCOMPARE(payroll.size(), hours.size());
    for (const QJsonValue &value : payroll) {
        const QJsonObject row = value.toObject();
        const QString badge = row.value("badge_no").toString();
        QVERIFY2(hours.contains(badge), qPrintable(badge));
        const QJsonObject worker = byKey(workers, "badge_no", badge);
        const double rate = worker.value("hourly_cost_rate").toDouble();
        const auto [regular, overtime] = hours.value(badge);
        QVERIFY(near(row.value("total_hours").toDouble(), regular + overtime));
        QVERIFY(near(row.value("basic_wage").toDouble(), regular * rate));
        QVERIFY(near(row.value("ot_amount").toDouble(), overtime * rate * 1.25));
        QCOMPARE(row.value("allowances").toDouble(), 0.0);
        QVERIFY(near(row.value("net_salary").toDouble(), row.value("basic_wage").toDouble() + row.value("ot_amount").toDouble()));
        QCOMPARE(row.value("labour_name").toString(),
                 (worker.value("first_name").toString() + ' ' + worker.value("last_name").toString()).trimmed());
        QCOMPARE(row.value("payment_method").toString(), QStringLiteral("WPS Bank Transfer"));
        QVERIFY(!row.value("status").toString().isEmpty());
    }
}

void ServerFinanceTest::payrollPeriodCanBeChosen()
{
    QCOMPARE(m_server->get("api/payroll?dataid=cmdemo_&month=2019-02").array().size(), 0);
    QCOMPARE(m_server->get("api/payroll?dataid=cmdemo_&month=" + QDate::currentDate().toString("yyyy-MM")).array(), demo("payroll").array());
    QCOMPARE(m_server->get("api/payroll?dataid=cmdemo_&month=2019-13").status, 400);
    QCOMPARE(m_server->get("api/payroll?dataid=" + m_company.dataId).array().size(), 0);
}

void ServerFinanceTest::ledgerIsBalancedAndSummaryReadsIt()
{
    QMap<QString, double> net; // voucher → debits − credits
    const QJsonArray ledger = demo("accounting/ledgers").array();
    for (const QJsonValue &line : ledger)
        net[line.toObject().value("voucher_no").toString()] += line.toObject().value("debit").toDouble() - line.toObject().value("credit").toDouble();
    QVERIFY(net.size() > 10);
    for (auto it = net.cbegin(); it != net.cend(); ++it)
        QVERIFY2(std::fabs(it.value()) < 0.0005, qPrintable(it.key()));

    const QJsonArray accounts = demo("accounting/accounts").array();
    double revenue = 0, wages = 0, operating = 0;
    for (const QJsonValue &value : accounts) {
        const QJsonObject a = value.toObject();
        if (a.value("type").toString() == "Income")
            revenue += a.value("current_balance").toDouble();
        else if (a.value("type").toString() == "Expense" && a.value("subtype").toString() == "Direct Cost")
            wages += a.value("current_balance").toDouble();
        else if (a.value("type").toString() == "Expense")
            operating += a.value("current_balance").toDouble();
    }
    const QJsonObject s = summary();
    QVERIFY(revenue > 0 && wages > 0 && operating > 0);
    QVERIFY(near(s.value("totalRevenue").toDouble(), revenue));
    QVERIFY(near(s.value("directWages").toDouble(), wages));
    QVERIFY(near(s.value("operatingExpenses").toDouble(), operating));
    QVERIFY(near(s.value("netProfit").toDouble(), revenue - wages - operating));
    QVERIFY(near(s.value("bankBalance").toDouble(), byKey(accounts, "code", "1010").value("current_balance").toDouble()));
    QVERIFY(near(s.value("vatPayable").toDouble(), byKey(accounts, "code", "2100").value("current_balance").toDouble()));
    double open = 0;
    for (const QJsonValue &invoice : demo("invoices").array())
        open += invoice.toObject().value("balance_amount").toDouble();
    QVERIFY(near(s.value("accountsReceivable").toDouble(), open));
    QVERIFY(near(m_server->get("api/dashboard/summary?dataid=cmdemo_").object().value("receivables").toDouble(), open));
    for (const char *key : {"totalRevenue", "directWages", "operatingExpenses", "netProfit", "bankBalance", "accountsReceivable", "vatPayable"})
        QVERIFY2(s.value(QLatin1String(key)).isDouble(), key);
}

void ServerFinanceTest::receiptPostsEverywhere()
{
    const QJsonObject before = summary();
    const double clientDue = byKey(demo("clients").array(), "company_name", "Galfar Engineering & Contracting").value("balance_due").toDouble();
    const int receipts = int(demo("accounting/receipts").array().size());

    const HttpReply reply = m_server->postJson("api/accounting/receipts",
        {{"client_id", 1}, {"client_name", " galfar engineering & contracting "}, {"amount", 1200.0},
         {"payment_method", "Bank Transfer"}, {"reference_no", "FT-994812"}, {"notes", "Partial payment for Sept timesheets"}},
        QStringLiteral("cmdemo_"));
    QCOMPARE(reply.status, 200);
    const QString number = reply.object().value("receipt_no").toString();
    QVERIFY2(number.startsWith(QStringLiteral("RCT-%1-").arg(QDate::currentDate().year())), qPrintable(number));

    const QJsonArray list = demo("accounting/receipts").array();
    QCOMPARE(list.size(), receipts + 1);
    const QJsonObject receipt = byKey(list, "receipt_no", number);
    QCOMPARE(receipt.value("client_name").toString(), QStringLiteral("Galfar Engineering & Contracting"));
    QCOMPARE(receipt.value("amount").toDouble(), 1200.0);
    QCOMPARE(receipt.value("reference_no").toString(), QStringLiteral("FT-994812"));
    QCOMPARE(receipt.value("receipt_date").toString(), QDate::currentDate().toString(Qt::ISODate));

    QStringList lines;
    for (const QJsonValue &line : demo("accounting/ledgers").array())
        if (line.toObject().value("voucher_no").toString() == number)
            lines << QStringLiteral("%1 %2/%3").arg(line.toObject().value("account_name").toString())
                         .arg(line.toObject().value("debit").toDouble()).arg(line.toObject().value("credit").toDouble());
    QCOMPARE(lines, (QStringList{"Bank Muscat Current Account 1200/0", "Accounts Receivable - Clients 0/1200"}));

    const QJsonObject after = summary();
    QVERIFY(near(after.value("bankBalance").toDouble(), before.value("bankBalance").toDouble() + 1200));
    QVERIFY(near(after.value("accountsReceivable").toDouble(), before.value("accountsReceivable").toDouble() - 1200));
    QVERIFY(near(after.value("netProfit").toDouble(), before.value("netProfit").toDouble()));
    QVERIFY(near(m_server->get("api/dashboard/summary?dataid=cmdemo_").object().value("receivables").toDouble(),
                 after.value("accountsReceivable").toDouble()));
    QVERIFY(near(byKey(demo("clients").array(), "company_name", "Galfar Engineering & Contracting").value("balance_due").toDouble(), clientDue - 1200));
}

void ServerFinanceTest::expensePostsEverywhere()
{
    const QJsonObject before = summary();
    const HttpReply reply = m_server->postJson("api/accounting/expenses",
        {{"category", "Transport"}, {"description", "Crew bus fuel"}, {"amount", 450.0}, {"reference_no", "TRX-10293"}},
        QStringLiteral("cmdemo_"));
    QCOMPARE(reply.status, 200);
    const QString voucher = reply.object().value("voucher_no").toString();
    QVERIFY(voucher.startsWith("PV-"));
    const QJsonObject expense = demo("accounting/expenses").array().first().toObject();
    QCOMPARE(expense.value("category").toString(), QStringLiteral("Transport"));
    QCOMPARE(expense.value("description").toString(), QStringLiteral("Crew bus fuel"));
    QCOMPARE(expense.value("amount").toDouble(), 450.0);
    QCOMPARE(expense.value("reference_no").toString(), QStringLiteral("TRX-10293"));

    double debit = 0, credit = 0;
    QString debitAccount;
    for (const QJsonValue &line : demo("accounting/ledgers").array()) {
        const QJsonObject l = line.toObject();
        if (l.value("voucher_no").toString() != voucher)
            continue;
        debit += l.value("debit").toDouble();
        credit += l.value("credit").toDouble();
        if (l.value("debit").toDouble() > 0)
            debitAccount = l.value("account_name").toString();
    }
    QCOMPARE(debit, 450.0);
    QCOMPARE(credit, 450.0);
    QCOMPARE(debitAccount, QStringLiteral("Transport & Bus Fuel"));
    const QJsonObject after = summary();
    QVERIFY(near(after.value("operatingExpenses").toDouble(), before.value("operatingExpenses").toDouble() + 450));
    QVERIFY(near(after.value("bankBalance").toDouble(), before.value("bankBalance").toDouble() - 450));
    QVERIFY(near(after.value("netProfit").toDouble(), before.value("netProfit").toDouble() - 450));
}

void ServerFinanceTest::refusedPostingChangesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    const QJsonObject receipt{{"client_id", 1}, {"client_name", "Galfar Engineering & Contracting"}, {"amount", 10.0},
                              {"payment_method", "Cash"}, {"reference_no", "R"}, {"notes", ""}};
    const auto with = [](QJsonObject o, const char *key, const QJsonValue &v) { o.insert(QLatin1String(key), v); return o; };
    QTest::newRow("receipt from an unknown client") << "api/accounting/receipts" << with(receipt, "client_name", "Nobody LLC") << 404;
    QTest::newRow("receipt of 0") << "api/accounting/receipts" << with(receipt, "amount", 0) << 400;
    QTest::newRow("receipt amount as text") << "api/accounting/receipts" << with(receipt, "amount", "1,200.00") << 400;
    QTest::newRow("receipt client id as text") << "api/accounting/receipts" << with(receipt, "client_id", "1") << 400;
    QTest::newRow("receipt without client") << "api/accounting/receipts" << with(receipt, "client_name", QJsonValue()) << 400;
    const QJsonObject expense{{"category", "Camp Rent"}, {"description", "Rent"}, {"amount", 450.0}, {"reference_no", "T"}};
    QTest::newRow("expense of an unknown category") << "api/accounting/expenses" << with(expense, "category", "Fuel") << 400;
    QTest::newRow("negative expense") << "api/accounting/expenses" << with(expense, "amount", -450) << 400;
}

void ServerFinanceTest::refusedPostingChangesNothing()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    const QJsonObject before = summary();
    const qsizetype lines = demo("accounting/ledgers").array().size();
    const QJsonArray invoices = demo("invoices").array();
    const HttpReply reply = m_server->postJson(path, body, QStringLiteral("cmdemo_"));
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.error().isEmpty());
    QCOMPARE(summary(), before);
    QCOMPARE(demo("accounting/ledgers").array().size(), lines);
    QCOMPARE(demo("invoices").array(), invoices);
}

void ServerFinanceTest::quotationsAreNumberedAndSent()
{
    const QJsonObject quote{{"client_name", "Oman Cables Projects"}, {"contact_person", "Hilal"}, {"mobile", "+968 9000 1111"},
                            {"trade_requested", "Certified Electricians"}, {"headcount_requested", 10}, {"offered_hourly_rate", 4.5},
                            {"estimated_contract_value", 28080.0}, {"salesperson_name", "Fahad Al-Qurmazi"}};
    const HttpReply first = m_server->postJson("api/crm/quotations", quote, m_company.dataId);
    const HttpReply second = m_server->postJson("api/crm/quotations", quote, m_company.dataId);
    QCOMPARE(first.status, 200);
    QCOMPARE(second.status, 200);
    const QString year = QString::number(QDate::currentDate().year());
    QCOMPARE(first.object().value("quote_no").toString(), QStringLiteral("QT-%1-0001").arg(year));
    QCOMPARE(second.object().value("quote_no").toString(), QStringLiteral("QT-%1-0002").arg(year));
    const QJsonArray list = m_server->get("api/crm/quotations?dataid=" + m_company.dataId).array();
    QCOMPARE(list.size(), 2);
    const QJsonObject newest = list.first().toObject();
    QCOMPARE(newest.value("quote_no").toString(), QStringLiteral("QT-%1-0002").arg(year));
    QCOMPARE(newest.value("stage").toString(), QStringLiteral("Quotation Sent"));
    QCOMPARE(newest.value("estimated_contract_value").toDouble(), 28080.0);
    QCOMPARE(newest.value("headcount_requested").toInt(), 10);
    QCOMPARE(newest.value("contact_person").toString(), QStringLiteral("Hilal"));
}

void ServerFinanceTest::refusedQuotation_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::newRow("no client") << QJsonObject{{"client_name", "  "}, {"headcount_requested", 10}};
    QTest::newRow("fractional headcount") << QJsonObject{{"client_name", "A"}, {"headcount_requested", 12.5}};
    QTest::newRow("zero headcount") << QJsonObject{{"client_name", "A"}, {"headcount_requested", 0}};
    QTest::newRow("rate as text") << QJsonObject{{"client_name", "A"}, {"offered_hourly_rate", "abc"}};
}

void ServerFinanceTest::refusedQuotation()
{
    QFETCH(QJsonObject, body);
    const qsizetype before = demo("crm/quotations").array().size();
    QCOMPARE(m_server->postJson("api/crm/quotations", body, QStringLiteral("cmdemo_")).status, 400);
    QCOMPARE(demo("crm/quotations").array().size(), before);
}

void ServerFinanceTest::commissionFollowsSignedQuotations()
{
    const auto signedValue = [&](const QString &agent) {
        double sum = 0;
        for (const QJsonValue &q : demo("crm/quotations").array())
            if (q.toObject().value("stage").toString() == "Contract Signed" && q.toObject().value("salesperson_name").toString() == agent)
                sum += q.toObject().value("estimated_contract_value").toDouble();
        return sum;
    };
    const QJsonArray agents = demo("crm/salespersons").array();
    QCOMPARE(agents.size(), 3);
    for (const QJsonValue &value : agents) {
        const QJsonObject agent = value.toObject();
        const double billed = signedValue(agent.value("name").toString());
        QVERIFY(near(agent.value("total_billed_revenue").toDouble(), billed));
        QVERIFY(near(agent.value("total_commission_paid").toDouble(), billed * agent.value("commission_rate").toDouble() / 100));
    }
    QVERIFY(byKey(agents, "name", "Fahad Al-Qurmazi").value("total_billed_revenue").toDouble() > 0);
    // A quotation only sent earns nothing yet.
    const double before = byKey(agents, "name", "Priya Nair").value("total_commission_paid").toDouble();
    QCOMPARE(m_server->postJson("api/crm/quotations", {{"client_name", "Sur Fabricators"}, {"salesperson_name", "Priya Nair"}},
                                QStringLiteral("cmdemo_")).status, 200);
    QCOMPARE(byKey(demo("crm/salespersons").array(), "name", "Priya Nair").value("total_commission_paid").toDouble(), before);
}

CREWMARK_TEST_GUILESS_MAIN(ServerFinanceTest)
#include "tst_server_finance.moc"
