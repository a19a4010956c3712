// The money loop against the real server: hours logged against a deployment,
// the day signed off, invoices made from the hours once, and receipts paying
// them down so that every figure of what clients owe agrees.

#include "server_process.h"

#include <QDate>
#include <QNetworkAccessManager>
#include <QSet>
#include <QtTest>

#include <cmath>
#include "test_program.h"

namespace {

// True when two amounts differ by less than 0.0015. A rounding step in the third decimal passes,
// as 1.001 against 1.000 does, while 1.002 against 1.000 fails.
bool near(double a, double b)
{
    return std::fabs(a - b) < 0.0015;
}

// The ISO date that lies this many days from today on the local calendar, negative for the past.
// Dates relative to today keep the tests independent of when they run, since the server refuses
// work dates in the future.
QString day(int fromToday)
{
    return QDate::currentDate().addDays(fromToday).toString(Qt::ISODate);
}

// The body of a timesheet request. The hours are JSON values rather than doubles, so integers and
// fractions can both be passed as written.
QJsonObject hours(qint64 deployment, const QString &date, const QJsonValue &regular, const QJsonValue &overtime)
{
    return QJsonObject{{"deployment_id", deployment}, {"work_date", date}, {"regular_hours", regular}, {"overtime_hours", overtime}};
}

// Adds up one numeric field over the rows. A row where the field is missing or is not a number
// adds 0, and an empty list sums to 0, so tests check the row count as well.
double sumOf(const QJsonArray &rows, const char *key)
{
    double sum = 0;
    for (const QJsonValue &row : rows)
        sum += row.toObject().value(QLatin1String(key)).toDouble();
    return sum;
}

// A company with workers deployed to clients, on a server of its own.
struct Agency {
    // Not owned: the process must outlive the agency and its copies, which share this pointer.
    const ServerProcess *server = nullptr;
    // The registration whose dataId goes with the requests made here, so that agencies on one
    // server keep separate books.
    Registration company;
    QList<qint64> clients;
    // Ids in the order of deploying. A refused deployment is kept as 0, so positions still match
    // the calls, and the size numbers the next worker.
    QList<qint64> deployments;

    qint64 addClient(const QString &name, const QString &terms)
    {
        // The client's id comes from the reply; toInteger gives 0 when the reply carries none. The
        // terms, such as "Net 30", later decide the due date of the client's invoices.
        const qint64 id = server->postJson("api/clients", {{"company_name", name}, {"payment_terms", terms}}, company.dataId)
                              .object().value("id").toInteger();
        clients << id;
        return id;
    }
    // A worker deployed to the client since a week ago at these rates.
    qint64 deploy(qint64 client, double rate, double otRate)
    {
        // A new worker for each deployment, numbered from the deployments made so far: the first
        // is "Worker 1", the name the test of logged hours expects.
        const qint64 worker = server->postJson("api/labours", {{"first_name", QStringLiteral("Worker %1").arg(deployments.size() + 1)},
                                                               {"status", "Available"}}, company.dataId)
                                  .object().value("id").toInteger();
        // Starting a week back leaves room to log hours on past days. Work dates before day(-7)
        // are refused for such a deployment.
        const HttpReply reply = server->postJson("api/deployments", {{"labour_id", worker}, {"client_id", client}, {"site_id", 1},
                                                                     {"start_date", day(-7)}, {"agreed_hourly_rate", rate},
                                                                     {"agreed_ot_rate", otRate}}, company.dataId);
        // The new id is looked up in the list rather than in the reply. Taking the first row
        // relies on the server listing the newest deployment first.
        const QJsonArray list = server->get("api/deployments?dataid=" + company.dataId).array();
        // A refused deployment yields 0, which callers can tell from a real id; the list is then
        // not looked into, as it may be empty.
        const qint64 id = reply.status == 200 ? list.first().toObject().value("id").toInteger() : 0;
        deployments << id;
        return id;
    }
    // The reply is handed back unchecked, because some tests expect the hours to be refused and
    // look at the status and error.
    HttpReply log(const QJsonObject &body) const { return server->postJson("api/timesheets", body, company.dataId); }
    // Sends no figures of its own: sign-off and invoicing work from what the server has already
    // stored for the company.
    HttpReply post(const char *path) const { return server->postJson(QLatin1String(path), {}, company.dataId); }
    QJsonArray list(const char *resource) const { return server->get(QStringLiteral("api/%1?dataid=%2").arg(QLatin1String(resource), company.dataId)).array(); }
    QJsonObject object(const char *resource) const { return server->get(QStringLiteral("api/%1?dataid=%2").arg(QLatin1String(resource), company.dataId)).object(); }
};

} // namespace

// Qt Test runs the slots in the order they are declared, and that order matters. The tests up to
// oneEntryPerDeploymentAndDay share m_agency, and the first of them expects to find exactly one
// timesheet. They log on different days, -1, -2 and -3, so that they do not collide. The later
// tests register a company of their own, so their counts and invoice numbers start afresh although
// the server is the same.
class ServerMoneyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loggedHoursAreBilledAtTheAgreedRates();
    void refusedHoursChangeNothing_data();
    void refusedHoursChangeNothing();
    void oneEntryPerDeploymentAndDay();
    void signOffRecordsTheMissingShiftsOnce();
    void invoicesAreMadeOnce();
    void concurrentRunsBillEveryEntryOnce();
    void receiptsPayTheOldestInvoicesFirst();

private:
    // Registers a further company on the running server, so it can be called once initTestCase has
    // started m_server.
    Agency newAgency() const;

    // Empty until initTestCase. Declared before m_agency, which points into it, so it is destroyed
    // after it.
    std::unique_ptr<ServerProcess> m_server;
    Agency m_agency; // one client, one deployment at 4.000 / 5.000
};

Agency ServerMoneyTest::newAgency() const
{
    Agency agency;
    agency.server = m_server.get();
    agency.company = m_server->registerCompany();
    return agency;
}

void ServerMoneyTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>();
    // A failure in initTestCase makes Qt Test skip the test functions, so they can rely on a
    // running server and a usable agency.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    m_agency = newAgency();
    QVERIFY(m_agency.company.ok());
    // The client has to exist first, since its id goes into the deployment. An id above 0 shows
    // that the deployment was accepted.
    QVERIFY(m_agency.deploy(m_agency.addClient("Galfar Engineering & Contracting", "Net 30"), 4.0, 5.0) > 0);
}

void ServerMoneyTest::loggedHoursAreBilledAtTheAgreedRates()
{
    const HttpReply reply = m_agency.log(hours(m_agency.deployments[0], day(-1), 8, 2.5));
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.object().value("id").toInteger() > 0);
    // 8 regular hours at 4.000 make 32, and 2.5 overtime hours at 5.000 make 12.5: together 44.5,
    // the figure the stored entry must show too.
    QCOMPARE(reply.object().value("billing_amount").toDouble(), 8 * 4.0 + 2.5 * 5.0);

    const QJsonArray list = m_agency.list("timesheets");
    // Exactly one entry, which holds because this test runs before the others that log hours for
    // m_agency.
    QCOMPARE(list.size(), 1);
    const QJsonObject entry = list.first().toObject();
    QCOMPARE(entry.value("work_date").toString(), day(-1));
    QCOMPARE(entry.value("first_name").toString(), QStringLiteral("Worker 1"));
    QCOMPARE(entry.value("client_name").toString(), QStringLiteral("Galfar Engineering & Contracting"));
    QCOMPARE(entry.value("regular_hours").toDouble(), 8.0);
    QCOMPARE(entry.value("overtime_hours").toDouble(), 2.5);
    QCOMPARE(entry.value("hourly_billing_rate").toDouble(), 4.0);
    QCOMPARE(entry.value("billing_amount").toDouble(), 44.5);
    // Logged hours count as approved at once; the invoice tests bill them without a step in
    // between.
    QCOMPARE(entry.value("status").toString(), QStringLiteral("Approved"));
}

void ServerMoneyTest::refusedHoursChangeNothing_data()
{
    // The fields that replace those of an otherwise acceptable body. A null value stands for
    // leaving the field out, not for sending null.
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("named"); // the field the error names
    QTest::newRow("hours as text") << QJsonObject{{"regular_hours", "abc"}} << 400 << "regular_hours";
    // Text is refused even when it reads as a number: the hours must be a JSON number.
    QTest::newRow("hours as a number in text") << QJsonObject{{"regular_hours", "8"}} << 400 << "regular_hours";
    QTest::newRow("negative hours") << QJsonObject{{"regular_hours", -3}} << 400 << "regular_hours";
    QTest::newRow("more than a day") << QJsonObject{{"overtime_hours", 24.5}} << 400 << "overtime_hours";
    // Either figure alone would fit into a day, but 20 + 4.5 = 24.5 hours do not. The error names
    // the overtime.
    QTest::newRow("together more than a day") << QJsonObject{{"regular_hours", 20}, {"overtime_hours", 4.5}} << 400 << "overtime_hours";
    QTest::newRow("no regular hours") << QJsonObject{{"regular_hours", QJsonValue()}} << 400 << "regular_hours";
    QTest::newRow("tomorrow") << QJsonObject{{"work_date", day(1)}} << 400 << "work_date";
    QTest::newRow("not a date") << QJsonObject{{"work_date", "31/12/2026"}} << 400 << "work_date";
    // The deployment began at day(-7), so day(-30) lies before it.
    QTest::newRow("before the deployment") << QJsonObject{{"work_date", day(-30)}} << 400 << "work_date";
    QTest::newRow("no deployment") << QJsonObject{{"deployment_id", QJsonValue()}} << 400 << "deployment_id";
    // Well formed but not found, hence 404 instead of 400, and the error names the id rather than
    // the field.
    QTest::newRow("unknown deployment") << QJsonObject{{"deployment_id", 999999}} << 404 << "999999";
}

void ServerMoneyTest::refusedHoursChangeNothing()
{
    QFETCH(QJsonObject, change);
    QFETCH(int, status);
    QFETCH(QString, named);
    // The shared agency already has entries, so the list is compared with its state before the
    // request and not with an empty one.
    const QJsonArray before = m_agency.list("timesheets");
    // Nothing is logged on day(-2), and 8 + 2 hours would be accepted, so a refusal comes from the
    // changed field and not from a duplicate or another fault in the body.
    QJsonObject body = hours(m_agency.deployments[0], day(-2), 8, 2);
    for (auto it = change.begin(); it != change.end(); ++it) {
        if (it.value().isNull())
            body.remove(it.key());
        else
            body.insert(it.key(), it.value());
    }
    const HttpReply reply = m_agency.log(body);
    QCOMPARE(reply.status, status);
    QVERIFY2(reply.error().contains(named), qPrintable(reply.error()));
    // Comparing whole lists also catches an existing entry that was altered, which a count would
    // miss.
    QCOMPARE(m_agency.list("timesheets"), before);
}

void ServerMoneyTest::oneEntryPerDeploymentAndDay()
{
    QCOMPARE(m_agency.log(hours(m_agency.deployments[0], day(-3), 8, 0)).status, 200);
    const QJsonArray before = m_agency.list("timesheets");
    // Other hours than the first time, 6 and 1 against 8 and 0, so that overwriting the entry
    // would show in the comparison below.
    const HttpReply again = m_agency.log(hours(m_agency.deployments[0], day(-3), 6, 1));
    QCOMPARE(again.status, 409);
    QVERIFY(!again.error().isEmpty());
    QCOMPARE(m_agency.list("timesheets"), before);
}

void ServerMoneyTest::signOffRecordsTheMissingShiftsOnce()
{
    Agency agency = newAgency();
    const qint64 client = agency.addClient("Sohar Port Builders", "Net 30");
    const qint64 logged = agency.deploy(client, 3.0, 3.75);
    agency.deploy(client, 2.5, 3.125);
    agency.deploy(client, 4.0, 5.0);
    // Today's hours for one of the three deployments. Sign-off must leave these 6 hours alone and
    // fill in the other two.
    QCOMPARE(agency.log(hours(logged, day(0), 6, 0)).status, 200);

    const HttpReply first = agency.post("api/timesheets/signoff");
    QCOMPARE(first.status, 200);
    QCOMPARE(first.object().value("recorded").toInt(), 2);
    const QJsonArray list = agency.list("timesheets");
    QCOMPARE(list.size(), 3);
    // A missing shift is recorded as 8 regular hours, so the list holds 6 + 8 + 8 = 22.
    QCOMPARE(sumOf(list, "regular_hours"), 6.0 + 8 + 8);
    // No overtime is added, so the billing is 18 + 20 + 32 = 70.
    QVERIFY(near(sumOf(list, "billing_amount"), 6 * 3.0 + 8 * 2.5 + 8 * 4.0));
    for (const QJsonValue &entry : list) {
        QCOMPARE(entry.toObject().value("work_date").toString(), day(0));
        QCOMPARE(entry.toObject().value("status").toString(), QStringLiteral("Approved"));
    }

    const HttpReply second = agency.post("api/timesheets/signoff");
    QCOMPARE(second.status, 200);
    QCOMPARE(second.object().value("recorded").toInt(), 0);
    // With no shift missing any more, a second sign-off succeeds, records nothing and leaves the
    // list as it was.
    QCOMPARE(agency.list("timesheets"), list);
}

void ServerMoneyTest::invoicesAreMadeOnce()
{
    Agency agency = newAgency();
    const qint64 galfar = agency.addClient("Galfar", "Net 45");
    const qint64 sohar = agency.addClient("Sohar", "Net 15");
    const qint64 a = agency.deploy(galfar, 4.0, 5.0);
    const qint64 b = agency.deploy(galfar, 3.0, 4.0);
    const qint64 c = agency.deploy(sohar, 2.0, 2.5);
    QCOMPARE(agency.log(hours(a, day(-2), 8, 2)).status, 200);  // 42
    QCOMPARE(agency.log(hours(a, day(-1), 8, 0)).status, 200);  // 32
    QCOMPARE(agency.log(hours(b, day(-1), 10, 1)).status, 200); // 34
    QCOMPARE(agency.log(hours(c, day(0), 8, 4)).status, 200);   // 26

    const HttpReply first = agency.post("api/invoices/generate");
    QCOMPARE(first.status, 200);
    // Four entries go onto two invoices, one for each client: both Galfar deployments share an
    // invoice.
    QCOMPARE(first.object().value("entries").toInt(), 4);
    QCOMPARE(first.object().value("invoices").toArray().size(), 2);

    const QJsonArray invoices = agency.list("invoices");
    QCOMPARE(invoices.size(), 2);
    QSet<QString> numbers;
    for (const QJsonValue &value : invoices) {
        const QJsonObject invoice = value.toObject();
        // Invoices are told apart by client, so the test does not depend on the order in which
        // they are listed.
        const bool isGalfar = invoice.value("client_id").toInteger() == galfar;
        const double subtotal = isGalfar ? 42 + 32 + 34 : 26;
        numbers << invoice.value("invoice_no").toString();
        QCOMPARE(invoice.value("subtotal").toDouble(), subtotal);
        QCOMPARE(invoice.value("vat_rate").toDouble(), 5.0);
        // VAT of 5% comes on top of the subtotal: 108 gives 5.4 and a total of 113.4, and 26 gives
        // 1.3 and 27.3.
        QVERIFY(near(invoice.value("vat_amount").toDouble(), subtotal * 0.05));
        QVERIFY(near(invoice.value("grand_total").toDouble(), subtotal * 1.05));
        QCOMPARE(invoice.value("balance_amount").toDouble(), invoice.value("grand_total").toDouble());
        QCOMPARE(invoice.value("invoice_date").toString(), day(0));
        // The due date is the invoice date plus the days in the client's terms, 45 or 15.
        QCOMPARE(invoice.value("due_date").toString(), day(isGalfar ? 45 : 15));
        // The period runs from the first to the last work date billed: two days for Galfar, today
        // alone for Sohar.
        QCOMPARE(invoice.value("period_start").toString(), day(isGalfar ? -2 : 0));
        QCOMPARE(invoice.value("period_end").toString(), day(isGalfar ? -1 : 0));
        QCOMPARE(invoice.value("status").toString(), QStringLiteral("Sent"));
    }
    const QString year = QString::number(QDate::currentDate().year());
    // A set, because either client may get the first number. It also shows that the two numbers
    // differ.
    QCOMPARE(numbers, (QSet<QString>{"INV-" + year + "-0001", "INV-" + year + "-0002"}));
    const double total = (42 + 32 + 34 + 26) * 1.05;
    // Receivables include VAT, 134 * 1.05 = 140.7, while the revenue checked next is the 134
    // without it.
    QVERIFY(near(agency.object("accounting/summary").value("accountsReceivable").toDouble(), total));
    QVERIFY(near(agency.object("accounting/summary").value("totalRevenue").toDouble(), 42 + 32 + 34 + 26));
    QVERIFY(near(sumOf(agency.list("clients"), "balance_due"), total));

    const HttpReply second = agency.post("api/invoices/generate");
    QCOMPARE(second.status, 200);
    QCOMPARE(second.object().value("entries").toInt(), 0);
    QCOMPARE(second.object().value("invoices").toArray().size(), 0);
    QCOMPARE(agency.list("invoices"), invoices);

    // Hours logged afterwards go on the next run's invoice, numbered on.
    QCOMPARE(agency.log(hours(c, day(-1), 1, 0)).status, 200);
    // The entry is dated before one already invoiced for the same deployment, and is still billed:
    // what counts is whether an entry has been invoiced, not its date. The number 0003 shows that
    // the empty second run used none up.
    const QJsonArray third = agency.post("api/invoices/generate").object().value("invoices").toArray();
    QCOMPARE(third.size(), 1);
    QCOMPARE(third.first().toObject().value("invoice_no").toString(), "INV-" + year + "-0003");
    QCOMPARE(third.first().toObject().value("subtotal").toDouble(), 2.0);
}

void ServerMoneyTest::concurrentRunsBillEveryEntryOnce()
{
    Agency agency = newAgency();
    // The expected sum, built up beside the entries. A day brings 8 * 3 + 4 = 28 for the first
    // worker and 8 * 4 + 5 = 37 for the second; over 5 days and 3 clients that makes 975.
    double billing = 0;
    for (int c = 0; c < 3; ++c) {
        const qint64 client = agency.addClient(QStringLiteral("Client %1").arg(c), "Net 30");
        for (int w = 0; w < 2; ++w) {
            const qint64 deployment = agency.deploy(client, 3.0 + w, 4.0 + w);
            for (int d = 1; d <= 5; ++d) {
                QCOMPARE(agency.log(hours(deployment, day(-d), 8, 1)).status, 200);
                billing += 8 * (3.0 + w) + (4.0 + w);
            }
        }
    }
    // Runs on two servers of one database (SQLite: two servers on one file).
    const auto second = m_server->another();
    QVERIFY2(second->isRunning(), qPrintable(second->failure()));
    QNetworkAccessManager manager;
    // Updated by the reply handlers, which run in this thread's event loop, so the counters need
    // no lock.
    int pending = 0, failures = 0, billed = 0;
    constexpr int runs = 8;
    for (int i = 0; i < runs; ++i) {
        // The runs alternate between the two servers, four on each. They are posted directly
        // because postJson hands back a finished reply, which would put the runs one after
        // another.
        const ServerProcess &target = i % 2 ? *second : *m_server;
        QNetworkRequest request(target.url("api/invoices/generate"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("x-dataid", agency.company.dataId.toUtf8());
        request.setRawHeader("Authorization", "Bearer " + agency.company.token.toUtf8());
        QNetworkReply *reply = manager.post(request, QByteArray("{}"));
        ++pending;
        // The reply is captured by value, as the loop's variable is gone when the handler runs;
        // the counters are captured by reference and outlast the wait below.
        QObject::connect(reply, &QNetworkReply::finished, &manager, [&, reply] {
            --pending;
            // A request that got no HTTP answer has no status attribute, which reads as 0 and
            // counts as a failure.
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
                billed += QJsonDocument::fromJson(reply->readAll()).object().value("entries").toInt();
            else
                ++failures;
            reply->deleteLater();
        });
    }
    // Waiting here also runs the event loop, without which the handlers would not be called.
    QTRY_COMPARE_WITH_TIMEOUT(pending, 0, 120000);
    QCOMPARE(failures, 0);
    // The runs' counts add up to the 3 * 2 * 5 = 30 entries. An entry billed twice would raise the
    // sum and a skipped one lower it. A run that finds nothing left must still succeed.
    QCOMPARE(billed, 30);
    const QJsonArray invoices = agency.list("invoices");
    // One invoice for each client: the entries of a client are not split between competing runs.
    QCOMPARE(invoices.size(), 3);
    QVERIFY(near(sumOf(invoices, "subtotal"), billing));
    QVERIFY(near(agency.object("accounting/summary").value("accountsReceivable").toDouble(), sumOf(invoices, "grand_total")));
}

void ServerMoneyTest::receiptsPayTheOldestInvoicesFirst()
{
    Agency agency = newAgency();
    const qint64 client = agency.addClient("Galfar", "Net 30");
    const qint64 deployment = agency.deploy(client, 10.0, 12.5);
    // Three invoices of 84.000, 105.000 and 126.000 (8, 10 and 12 hours).
    for (int i = 0; i < 3; ++i) {
        // Invoicing within the loop puts each day's hours on an invoice of its own, so the numbers
        // 0001 to 0003 follow the age of the work. The first is 8 * 10 = 80 plus 5% VAT, 84.
        QCOMPARE(agency.log(hours(deployment, day(-3 + i), 8 + 2 * i, 0)).status, 200);
        QCOMPARE(agency.post("api/invoices/generate").object().value("invoices").toArray().size(), 1);
    }
    // A receipt names the client and no invoice; which invoices it pays is for the server to
    // decide.
    const auto receipt = [&](double amount) {
        return agency.server->postJson("api/accounting/receipts", {{"client_id", client}, {"client_name", "Galfar"}, {"amount", amount},
                                                                   {"payment_method", "Cash"}, {"reference_no", ""}, {"notes", ""}},
                                       agency.company.dataId).status;
    };
    // Keyed by the last four digits of the invoice number, which leaves out the year. Whole
    // amounts print without decimals, as in "89 Partially Paid".
    const auto balances = [&] {
        QMap<QString, QString> byNumber; // invoice → balance and status
        for (const QJsonValue &v : agency.list("invoices"))
            byNumber[v.toObject().value("invoice_no").toString().right(4)] =
                QStringLiteral("%1 %2").arg(v.toObject().value("balance_amount").toDouble()).arg(v.toObject().value("status").toString());
        return byNumber;
    };
    // Every figure of what the client owes agrees: the invoices' balances, the
    // client's balance, the dashboard's receivables and the accounting summary.
    const auto owed = [&](double expected) {
        const double invoices = sumOf(agency.list("invoices"), "balance_amount");
        const double clientBalance = agency.list("clients").first().toObject().value("balance_due").toDouble();
        const double dashboard = agency.object("dashboard/summary").value("receivables").toDouble();
        const double accounting = agency.object("accounting/summary").value("accountsReceivable").toDouble();
        return QStringLiteral("%1 %2 %3 %4").arg(invoices).arg(clientBalance).arg(dashboard).arg(accounting)
               == QStringLiteral("%1 %1 %1 %1").arg(expected);
    };
    QVERIFY(owed(315));

    QCOMPARE(receipt(100), 200); // the first in full, 16 of the second
    // 100 pays the 84 and leaves 16 for the second invoice, 105 - 16 = 89. The third is untouched.
    QCOMPARE(balances(), (QMap<QString, QString>{{"0001", "0 Paid"}, {"0002", "89 Partially Paid"}, {"0003", "126 Sent"}}));
    QVERIFY(owed(215));
    QCOMPARE(receipt(150), 200);
    // 89 settle the second invoice, and the remaining 61 bring the third from 126 down to 65.
    QCOMPARE(balances(), (QMap<QString, QString>{{"0001", "0 Paid"}, {"0002", "0 Paid"}, {"0003", "65 Partially Paid"}}));
    QVERIFY(owed(65));

    // 20 more than is owed: a credit of the client's, which the next invoice uses.
    QCOMPARE(receipt(85), 200);
    QCOMPARE(balances(), (QMap<QString, QString>{{"0001", "0 Paid"}, {"0002", "0 Paid"}, {"0003", "0 Paid"}}));
    // The 85 exceed the 65 still open by 20. The invoices stop at 0 while the other three figures
    // go to -20, so owed() cannot be used here.
    QCOMPARE(agency.list("clients").first().toObject().value("balance_due").toDouble(), -20.0);
    QCOMPARE(agency.object("dashboard/summary").value("receivables").toDouble(), -20.0);
    QCOMPARE(agency.object("accounting/summary").value("accountsReceivable").toDouble(), -20.0);
    QCOMPARE(agency.log(hours(deployment, day(0), 8, 0)).status, 200);
    QCOMPARE(agency.post("api/invoices/generate").status, 200);
    // The new invoice is 8 * 10 * 1.05 = 84. The credit of 20 is taken off as it is made, so it
    // starts partially paid with 64 open, and the four figures agree again.
    QCOMPARE(balances().value("0004"), QStringLiteral("64 Partially Paid"));
    QVERIFY(owed(64));
}

CREWMARK_TEST_GUILESS_MAIN(ServerMoneyTest)
#include "tst_server_money.moc"
