// Collections, saves and the dashboard summary against the real server.

#include "database_behind.h"
#include "server_process.h"

#include <QDate>
#include <QtTest>

#include <cmath>
#include "test_program.h"

namespace {

// Builds a complete save body for a worker; id 0 asks for a new record, and a test that updates
// inserts a real id or leaves this helper out. visa_status stays "Valid" even when the visa date
// given is past, so whatever a test expects about expiring visas rests on visa_expiry alone. The
// empty strings for the two other expiry dates are values the server accepts.
QJsonObject worker(const QString &badge, const QString &first, const QString &status, const QString &visa)
{
    return QJsonObject{{"id", 0}, {"badge_no", badge}, {"first_name", first}, {"last_name", "Test"},
                       {"nationality", "India"}, {"trade_name", "Steel Fixer"}, {"skill_level", "Skilled"},
                       {"mobile", ""}, {"passport_no", "P123"}, {"passport_expiry", ""}, {"national_id", ""},
                       {"id_expiry", ""}, {"visa_status", "Valid"}, {"visa_expiry", visa},
                       {"hourly_cost_rate", 1.7}, {"hourly_billing_rate", 3.5}, {"camp_location", "Camp Al-Mabeela"},
                       {"status", status}, {"notes", ""}};
}

// Builds a complete save body for a new client. The empty client_code is deliberate input:
// newClientGetsACode depends on the server filling it in, and a test that wants its own code
// overwrites the key afterwards.
QJsonObject client(const QString &name)
{
    return QJsonObject{{"id", 0}, {"company_name", name}, {"client_code", ""}, {"contact_person", "Ali"},
                       {"email", "ap@client.test"}, {"phone", "+968 2400 0000"}, {"cr_tax_number", "CR-1"},
                       {"address", "Ruwi"}, {"city", "Muscat"}, {"payment_terms", "Net 30"},
                       {"credit_limit", 15000}, {"balance_due", 0}, {"status", "Active"}};
}

// Counts from today's local date, so a fixture keeps its distance from the visa limits on whatever
// day the tests run. A negative offset gives a past day: day(-3) is three days ago, as yyyy-MM-dd.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// Adds up one numeric field over the rows that keep accepts; without keep every row counts. A
// missing or non-numeric field adds 0 and an empty array gives 0, so callers that need real
// figures must check that the sum is positive.
double sumOf(const QJsonArray &rows, const char *key, const std::function<bool(const QJsonObject &)> &keep = {})
{
    double sum = 0;
    // An empty std::function throws when called, so it is tested before it is used.
    for (const QJsonValue &row : rows)
        if (!keep || keep(row.toObject()))
            sum += row.toObject().value(QLatin1String(key)).toDouble();
    return sum;
}

} // namespace

// One server process serves all tests here. Qt Test runs the slots in the order declared, and that
// order matters for m_company: collectionKeys expects it to be empty, then createThenUpdateWorker
// gives it its first worker and expects exactly one row. A test that saves into m_company must not
// come before those two. The later tests that count or compare stored rows register a company of
// their own, so they don't depend on each other.
class ServerRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void collectionKeys_data();
    void collectionKeys();
    void collectionNeedsKnownDataId_data();
    void collectionNeedsKnownDataId();
    void createThenUpdateWorker();
    void newClientGetsACode();
    void updateOfUnknownOrForeignRecordIsRefused();
    void badSaveChangesNothing_data();
    void badSaveChangesNothing();
    void fieldsAreCheckedOnEverySave_data();
    void fieldsAreCheckedOnEverySave();
    void olderValuesSaveUnchanged();
    void dashboardFigures();
    void demoDashboardAgreesWithCollections();

private:
    // Started in initTestCase with the demo company and kept until the test object is destroyed.
    std::unique_ptr<ServerProcess> m_server;
    // The shared company: its token is the live session in collectionNeedsKnownDataId, and its
    // data id is the wrong owner in updateOfUnknownOrForeignRecordIsRefused.
    Registration m_company;
};

void ServerRecordsTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    // The demo option supplies the company behind the data id cmdemo_, which collectionKeys and
    // demoDashboardAgreesWithCollections read. Without it both would find no rows to check.
    m_server = std::make_unique<ServerProcess>(QStringList{QStringLiteral("--demo")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    QVERIFY(m_server->output().contains("demo@varnel-crewmark.om"));
    m_company = m_server->registerCompany();
    QVERIFY(m_company.ok());
}

// Each row gives the path below api/, the keys every record must carry and the least number of
// demo records. The counts are lower bounds, so demo data may grow without touching this table,
// except for clients, which demoDashboardAgreesWithCollections fixes at 4.
void ServerRecordsTest::collectionKeys_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("minimumRows");
    // Deployments and timesheets both show who works for whom, so their rows must carry these
    // worker and client fields beside their own columns.
    const QStringList name{"first_name", "last_name", "badge_no", "trade_name", "client_name"};
    QTest::newRow("clients") << "clients"
                             << QStringList{"id", "company_name", "client_code", "contact_person", "email", "phone", "cr_tax_number",
                                            "address", "city", "payment_terms", "credit_limit", "balance_due", "status"} << 4;
    QTest::newRow("labours") << "labours"
                             << QStringList{"id", "badge_no", "first_name", "last_name", "nationality", "trade_name", "skill_level",
                                            "mobile", "passport_no", "passport_expiry", "national_id", "id_expiry", "visa_status",
                                            "visa_expiry", "hourly_cost_rate", "hourly_billing_rate", "camp_location", "status", "notes"} << 24;
    QTest::newRow("deployments") << "deployments" << name + QStringList{"site_name", "start_date", "shift_type", "agreed_hourly_rate"} << 10;
    QTest::newRow("invoices") << "invoices"
                              << QStringList{"invoice_no", "client_name", "invoice_date", "due_date", "period_start", "period_end",
                                             "subtotal", "vat_rate", "vat_amount", "grand_total", "balance_amount", "status"} << 4;
    QTest::newRow("timesheets") << "timesheets"
                                << name + QStringList{"work_date", "regular_hours", "overtime_hours", "hourly_billing_rate", "billing_amount", "status"} << 10;
    QTest::newRow("payroll") << "payroll"
                             << QStringList{"badge_no", "labour_name", "total_hours", "basic_wage", "ot_amount", "allowances",
                                            "net_salary", "payment_method", "status"} << 10;
    QTest::newRow("accounts") << "accounting/accounts" << QStringList{"code", "name", "type", "subtype", "current_balance"} << 10;
    QTest::newRow("ledgers") << "accounting/ledgers"
                             << QStringList{"entry_date", "voucher_no", "account_name", "description", "debit", "credit"} << 10;
    QTest::newRow("receipts") << "accounting/receipts"
                              << QStringList{"receipt_no", "receipt_date", "client_name", "amount", "payment_method", "reference_no"} << 2;
    QTest::newRow("expenses") << "accounting/expenses"
                              << QStringList{"expense_date", "category", "description", "amount", "payment_method", "reference_no"} << 5;
    QTest::newRow("quotations") << "crm/quotations"
                                << QStringList{"quote_no", "client_name", "contact_person", "mobile", "trade_requested", "headcount_requested",
                                               "offered_hourly_rate", "estimated_contract_value", "salesperson_name", "stage"} << 6;
    QTest::newRow("salespersons") << "crm/salespersons"
                                  << QStringList{"name", "email", "mobile", "commission_rate", "monthly_target", "total_billed_revenue",
                                                 "total_commission_paid", "status"} << 3;
}

void ServerRecordsTest::collectionKeys()
{
    QFETCH(QString, resource);
    QFETCH(QStringList, keys);
    QFETCH(int, minimumRows);
    const HttpReply reply = m_server->get(QStringLiteral("api/%1?dataid=cmdemo_").arg(resource));
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.contentType.startsWith("application/json"));
    QVERIFY(reply.document().isArray());
    const QJsonArray rows = reply.array();
    // Checked before the loop, because the loop below would pass on an empty array without having
    // looked at a single key.
    QVERIFY2(rows.size() >= minimumRows, qPrintable(QString::number(rows.size())));
    for (const QJsonValue &row : rows) {
        QVERIFY(row.isObject());
        // Null counts as missing, but an empty string or 0 is accepted: an optional field must
        // still be sent with a value of some kind. Keys beyond the list are allowed.
        for (const QString &key : keys)
            QVERIFY2(row.toObject().contains(key) && !row.toObject().value(key).isNull(), qPrintable(key));
    }
    // A new company has none of them (accounts excepted: every company has its chart).
    const QJsonArray empty = m_server->get(QStringLiteral("api/%1?dataid=%2").arg(resource, m_company.dataId)).array();
    // Both sides are true for an ordinary collection and both are false for the accounts, so one
    // comparison covers the rule and its exception. It holds only while nothing has been saved for
    // m_company.
    QCOMPARE(empty.isEmpty(), resource != QLatin1String("accounting/accounts"));
}

void ServerRecordsTest::collectionNeedsKnownDataId_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    // With a live session: a data id that is not the session's company's is
    // refused like a missing session (401), whether or not it exists.
    QTest::newRow("clients, no data id") << "api/clients" << 400;
    QTest::newRow("labours, empty data id") << "api/labours?dataid=" << 400;
    QTest::newRow("deployments, unknown") << "api/deployments?dataid=cmnosuchagency_" << 401;
    QTest::newRow("dashboard, unknown") << "api/dashboard/summary?dataid=cmnosuchagency_" << 401;
    // The value decodes to cmdemo_' OR 1=1. It has to be treated as one unknown data id and
    // refused; a 200 would mean that the text after the quote had become part of a condition.
    QTest::newRow("a quote in the data id") << "api/timesheets?dataid=cmdemo_'%20OR%201=1" << 401;
    // The demo company exists but is not the company of the session used, which by itself would
    // give 401. The expected 404 therefore also fixes that an unknown path is reported ahead of a
    // wrong company.
    QTest::newRow("unknown path") << "api/payslips?dataid=cmdemo_" << 404;
}

void ServerRecordsTest::collectionNeedsKnownDataId()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    // The token is passed explicitly so that the session remains m_company's while the path names
    // another data id or none. What differs between the rows is then the path alone.
    const HttpReply reply = m_server->getAs(path, m_company.token);
    QCOMPARE(reply.status, status);
    QVERIFY2(!reply.error().isEmpty(), reply.body.constData());
}

void ServerRecordsTest::createThenUpdateWorker()
{
    const QString list = "api/labours?dataid=" + m_company.dataId;
    // The body carries id 0, and the reply must name the id the record was given. The steps below
    // find and update the worker by that id.
    const HttpReply created = m_server->postJson("api/labours", worker("LB-2001", "Ravi", "Available", day(90)), m_company.dataId);
    QCOMPARE(created.status, 200);
    const qint64 id = created.object().value("id").toInteger();
    QVERIFY(id > 0);
    // Stays empty when no row has the new id, in which case the first comparison below fails.
    QJsonObject stored;
    for (const QJsonValue &row : m_server->get(list).array())
        if (row.toObject().value("id").toInteger() == id)
            stored = row.toObject();
    QCOMPARE(stored.value("first_name").toString(), QStringLiteral("Ravi"));
    QCOMPARE(stored.value("hourly_cost_rate").toDouble(), 1.7);
    QCOMPARE(stored.value("camp_location").toString(), QStringLiteral("Camp Al-Mabeela"));

    // Saving with the id updates that worker; fields left out keep their values.
    const HttpReply updated = m_server->postJson("api/labours",
        {{"id", id}, {"first_name", "Ravi Kumar"}, {"status", "On Leave"}, {"hourly_billing_rate", 4}}, m_company.dataId);
    QCOMPARE(updated.status, 200);
    const QJsonArray rows = m_server->get(list).array();
    // Still one row: the save with an id changed the stored worker and did not add a second one.
    QCOMPARE(rows.size(), 1);
    const QJsonObject after = rows.first().toObject();
    QCOMPARE(after.value("id").toInteger(), id);
    QCOMPARE(after.value("first_name").toString(), QStringLiteral("Ravi Kumar"));
    QCOMPARE(after.value("status").toString(), QStringLiteral("On Leave"));
    // The update sent the whole number 4 for a rate that was 3.5, so a JSON number without
    // decimals must be accepted for a decimal field.
    QCOMPARE(after.value("hourly_billing_rate").toDouble(), 4.0);
    // Neither the badge nor the passport number was in the update; both must still hold what the
    // first save stored.
    QCOMPARE(after.value("badge_no").toString(), QStringLiteral("LB-2001"));
    QCOMPARE(after.value("passport_no").toString(), QStringLiteral("P123"));

    // The text the client types arrives as typed.
    const QString tricky = QStringLiteral("O'Brien \"Jr\" \\ ; DROP TABLE labours; --");
    // Quotes, a backslash and an SQL comment mark must survive the JSON, the database and the way
    // back. The comparison is exact, so a doubled quote or a dropped backslash fails as surely as
    // a broken statement.
    QCOMPARE(m_server->postJson("api/labours", {{"id", id}, {"notes", tricky}}, m_company.dataId).status, 200);
    QCOMPARE(m_server->get(list).array().first().toObject().value("notes").toString(), tricky);
}

void ServerRecordsTest::newClientGetsACode()
{
    // A company of its own, so that numbering starts from the beginning and the list holds just
    // the three clients saved here.
    const Registration company = m_server->registerCompany();
    QCOMPARE(m_server->postJson("api/clients", client("Al Nahda Contracting"), company.dataId).status, 200);
    QJsonObject coded = client("Bahwan Projects");
    coded.insert("client_code", "BP-77");
    QCOMPARE(m_server->postJson("api/clients", coded, company.dataId).status, 200);
    QCOMPARE(m_server->postJson("api/clients", client("Renaissance Services"), company.dataId).status, 200);
    const QJsonArray rows = m_server->get("api/clients?dataid=" + company.dataId).array();
    QCOMPARE(rows.size(), 3);
    // The clients are saved in alphabetical order, so these positions fit a list by creation as
    // well as one by name. Changing the names or the order of the saves can break the indexes.
    QCOMPARE(rows[0].toObject().value("client_code").toString(), QStringLiteral("CL-001"));
    QCOMPARE(rows[1].toObject().value("client_code").toString(), QStringLiteral("BP-77"));
    // The third client gets number 2, not 3: BP-77 came with its own code and used up no number.
    // The codes run CL-001, BP-77, CL-002.
    QCOMPARE(rows[2].toObject().value("client_code").toString(), QStringLiteral("CL-002"));
    QCOMPARE(rows[0].toObject().value("credit_limit").toDouble(), 15000.0);
}

void ServerRecordsTest::updateOfUnknownOrForeignRecordIsRefused()
{
    const Registration other = m_server->registerCompany();
    const qint64 foreign = m_server->postJson("api/clients", client("Other Agency's Client"), other.dataId).object().value("id").toInteger();
    QVERIFY(foreign > 0);
    QJsonObject takeover = client("Taken Over");
    takeover.insert("id", foreign);
    // The id exists, but under another company. The answer is the same 404 as for an id nobody
    // has, so it does not reveal that the record is there.
    QCOMPARE(m_server->postJson("api/clients", takeover, m_company.dataId).status, 404);
    takeover.insert("id", 987654);
    QCOMPARE(m_server->postJson("api/clients", takeover, other.dataId).status, 404);
    // Read as the owner: the name must be the original one, and the refused save with the unknown
    // id must not have added a client instead.
    const QJsonArray rows = m_server->get("api/clients?dataid=" + other.dataId).array();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().toObject().value("company_name").toString(), QStringLiteral("Other Agency's Client"));
}

void ServerRecordsTest::badSaveChangesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("dataId");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorPart");
    // The company is registered anew for each row inside the test, so its data id is not known
    // yet. This marker stands in the table until badSaveChangesNothing swaps in the real one.
    const QByteArray mine = "MINE";
    QTest::newRow("malformed JSON") << "api/clients" << mine << QByteArray("{\"company_name\": \"A\",") << 400 << "malformed JSON";
    QTest::newRow("array body") << "api/labours" << mine << QByteArray("[{\"first_name\":\"A\"}]") << 400 << "JSON object";
    QTest::newRow("rate as text") << "api/labours" << mine << QByteArray(R"({"first_name":"A","hourly_cost_rate":"1.7"})") << 400 << "hourly_cost_rate";
    QTest::newRow("name as number") << "api/clients" << mine << QByteArray(R"({"company_name":42})") << 400 << "company_name";
    // The expected text includes the quotation marks, so a message that merely has the letters
    // "id" inside a word such as "invalid" does not satisfy it.
    QTest::newRow("id as text") << "api/clients" << mine << QByteArray(R"({"id":"17","company_name":"A"})") << 400 << "\"id\"";
    QTest::newRow("fractional id") << "api/clients" << mine << QByteArray(R"({"id":1.5,"company_name":"A"})") << 400 << "\"id\"";
    QTest::newRow("blank company name") << "api/clients" << mine << QByteArray(R"({"company_name":"   "})") << 400 << "company_name";
    QTest::newRow("no first name") << "api/labours" << mine << QByteArray(R"({"badge_no":"LB-9"})") << 400 << "first_name";
    // An empty data id here means that the header is not sent at all, which is answered with 400,
    // unlike the unknown id in the next row.
    QTest::newRow("no data id header") << "api/clients" << QByteArray() << QByteArray(R"({"company_name":"A"})") << 400 << "x-dataid";
    QTest::newRow("unknown data id") << "api/labours" << QByteArray("cmzzzzzzzzzzzz_") << QByteArray(R"({"first_name":"A"})") << 401 << "session";
    // The notes alone are 1100 × 1024 = 1,126,400 bytes, against 1,048,576 in 1 MiB. The JSON is
    // well formed, and notes that are merely too long for the field give 400 in
    // fieldsAreCheckedOnEverySave, so 413 shows that the size of the body is judged first.
    QTest::newRow("body over 1 MiB") << "api/labours" << mine
                                     << QByteArray(R"({"first_name":"A","notes":")") + QByteArray(1100 * 1024, 'x') + QByteArray("\"}") << 413 << "too large";
}

void ServerRecordsTest::badSaveChangesNothing()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, dataId);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, errorPart);
    // A fresh company with one client gives a known state, one client and no workers, to compare
    // with after the refusal.
    const Registration company = m_server->registerCompany();
    QCOMPARE(m_server->postJson("api/clients", client("Kept Client"), company.dataId).status, 200);
    // The request is put together by hand because several bodies are not JSON objects and could
    // not go through postJson. The valid token is always sent, so a refusal comes from what the
    // row got wrong and not from a missing sign-in.
    crewmark_test::Headers headers{{"Content-Type", "application/json"}, {"Authorization", "Bearer " + company.token.toUtf8()}};
    if (!dataId.isEmpty())
        headers.append({"x-dataid", dataId == "MINE" ? company.dataId.toUtf8() : dataId});
    const HttpReply reply = crewmark_test::httpRequest("POST", m_server->url(path), body, headers);
    QCOMPARE(reply.status, status);
    // Only the start of the answer is printed on failure, to keep the log readable.
    QVERIFY2(reply.error().contains(errorPart), reply.body.left(300).constData());
    // Both collections are counted whichever path was used, so a partly stored record would show
    // in either.
    QCOMPARE(m_server->get("api/clients?dataid=" + company.dataId).array().size(), 1);
    QCOMPARE(m_server->get("api/labours?dataid=" + company.dataId).array().size(), 0);
}

void ServerRecordsTest::fieldsAreCheckedOnEverySave_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("accepted");
    const QString workers = QStringLiteral("api/labours");
    const QString clients = QStringLiteral("api/clients");
    QTest::newRow("passport expiry garbage") << workers << "passport_expiry" << QJsonValue("garbage") << false;
    // Has the right form but is no day of the calendar, so checking the pattern alone would let it
    // through.
    QTest::newRow("passport expiry 30 February") << workers << "passport_expiry" << QJsonValue("2026-02-30") << false;
    QTest::newRow("passport expiry year 99999") << workers << "passport_expiry" << QJsonValue("99999-01-01") << false;
    // 2028 is divisible by 4 and is a leap year, so 29 February exists and must be accepted.
    QTest::newRow("passport expiry a real day") << workers << "passport_expiry" << QJsonValue("2028-02-29") << true;
    // An expiry date may be left empty, whereas an empty status is refused further down.
    QTest::newRow("passport expiry empty") << workers << "passport_expiry" << QJsonValue("") << true;
    QTest::newRow("ID expiry garbage") << workers << "id_expiry" << QJsonValue("soon") << false;
    // The same day as the accepted row below, 1 February 2027, but not written year first.
    QTest::newRow("ID expiry day first") << workers << "id_expiry" << QJsonValue("01-02-2027") << false;
    QTest::newRow("ID expiry a real day") << workers << "id_expiry" << QJsonValue("2027-02-01") << true;
    QTest::newRow("status not the form's") << workers << "status" << QJsonValue("Hacked") << false;
    QTest::newRow("status empty") << workers << "status" << QJsonValue("") << false;
    QTest::newRow("status in lower case") << workers << "status" << QJsonValue("available") << false;
    QTest::newRow("status On Leave") << workers << "status" << QJsonValue("On Leave") << true;
    // The limits are tested in pairs, one character over and exactly at the limit: 65 and 64 for
    // the badge, 4001 and 4000 for the name.
    QTest::newRow("badge of 65 characters") << workers << "badge_no" << QJsonValue(QString(65, QLatin1Char('7'))) << false;
    QTest::newRow("badge of 64 characters") << workers << "badge_no" << QJsonValue(QString(64, QLatin1Char('7'))) << true;
    QTest::newRow("name of 4001 characters") << workers << "first_name" << QJsonValue(QString(4001, QLatin1Char('n'))) << false;
    QTest::newRow("name of 4000 characters") << workers << "first_name" << QJsonValue(QString(4000, QLatin1Char('n'))) << true;
    // Stays below 1 MiB, so the request passes the limit on the body and is refused by the field's
    // own check with 400.
    QTest::newRow("notes of 900,000 characters") << workers << "notes" << QJsonValue(QString(900000, QLatin1Char('x'))) << false;
    QTest::newRow("client code of 65 characters") << clients << "client_code" << QJsonValue(QString(65, QLatin1Char('C'))) << false;
    QTest::newRow("client address of 4001 characters") << clients << "address" << QJsonValue(QString(4001, QLatin1Char('a'))) << false;
}

// The field on a new record and on a stored one: refused with 400 naming the
// field and changing nothing, or stored as sent.
void ServerRecordsTest::fieldsAreCheckedOnEverySave()
{
    QFETCH(QString, path);
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(bool, accepted);
    const Registration company = m_server->registerCompany();
    QVERIFY(company.ok());
    const bool onWorkers = path == QLatin1String("api/labours");
    const QJsonObject base = onWorkers ? worker("LB-1", "Base", "Available", "") : client("Base LLC");
    const qint64 id = m_server->postJson(path, base, company.dataId).object().value("id").toInteger();
    QVERIFY(id > 0);
    const QString list = path + QStringLiteral("?dataid=") + company.dataId;
    // The whole list as it was before the tested saves; every refused save must leave it equal to
    // this.
    const QJsonArray before = m_server->get(list).array();

    // Badge numbers are unique within a company: the new worker gets a badge
    // of its own, and a badge under test goes to the two records in two forms.
    const bool badge = field == QLatin1String("badge_no");
    // Replaces the last character and so keeps the length: 64 sevens become 63 sevens and an X,
    // still at the limit, and 65 become 64 and an X, still over it. Both saves then test the same
    // length without clashing.
    const QJsonValue updateValue = badge ? QJsonValue(value.toString().chopped(1) + QLatin1Char('X')) : value;
    QJsonObject fresh = base;
    if (onWorkers)
        fresh.insert(QStringLiteral("badge_no"), QStringLiteral("LB-2"));
    // Comes after LB-2 has been set, so that when badge_no is the field under test its value
    // replaces that badge.
    fresh.insert(field, value);
    // Holds the id and the one field only, so the check must also work on a partial save.
    QJsonObject update{{"id", id}, {field, updateValue}};
    for (const QJsonObject &body : {fresh, update}) {
        const HttpReply reply = m_server->postJson(path, body, company.dataId);
        if (!accepted) {
            QCOMPARE(reply.status, 400);
            QVERIFY2(reply.error().contains(QStringLiteral("\"%1\"").arg(field)), qPrintable(reply.error().left(200)));
            QCOMPARE(m_server->get(list).array(), before);
        } else {
            QCOMPARE(reply.status, 200);
        }
    }
    if (accepted) {
        const QJsonArray rows = m_server->get(list).array();
        QCOMPARE(rows.size(), 2);
        // The order of the two rows is not assumed: each may hold either value. For fields other
        // than badge_no the two values are the same.
        for (const QJsonValue &row : rows)
            QVERIFY2(row.toObject().value(field) == value || row.toObject().value(field) == updateValue,
                     qPrintable(row.toObject().value(field).toString().left(80)));
    }
}

// Records stored before the checks (a status outside the form's list, an
// unreadable date) are still saved when the save sends those values back
// unchanged; a new value must pass.
void ServerRecordsTest::olderValuesSaveUnchanged()
{
    const Registration company = m_server->registerCompany();
    QVERIFY(company.ok());
    const qint64 id = m_server->postJson("api/labours", worker("LB-9", "Old", "Available", ""), company.dataId).object().value("id").toInteger();
    QVERIFY(id > 0);
    QString error;
    QVERIFY2(execOnDatabase(*m_server, QStringLiteral("UPDATE labours SET status = 'Inactive', passport_expiry = 'May 2027' WHERE id = %1").arg(id), &error),
             qPrintable(error));
    // Sends back the full form as a client would, with the two old values included and only the
    // notes changed.
    QJsonObject stored = worker("LB-9", "Old", "Inactive", "");
    stored.insert("id", id);
    stored.insert("passport_expiry", "May 2027");
    stored.insert("notes", "edited");
    QCOMPARE(m_server->postJson("api/labours", stored, company.dataId).status, 200);
    const QJsonObject after = m_server->get("api/labours?dataid=" + company.dataId).array().first().toObject();
    QCOMPARE(after.value("notes").toString(), QStringLiteral("edited"));
    QCOMPARE(after.value("status").toString(), QStringLiteral("Inactive"));
    QCOMPARE(after.value("passport_expiry").toString(), QStringLiteral("May 2027"));
    // The stored status is outside the list as well, but that gives no licence for another one:
    // the exception covers the stored value itself, not the record.
    QCOMPARE(m_server->postJson("api/labours", {{"id", id}, {"status", "Retired"}}, company.dataId).status, 400);
    QCOMPARE(m_server->postJson("api/labours", {{"id", id}, {"passport_expiry", "June 2027"}}, company.dataId).status, 400);
}

void ServerRecordsTest::dashboardFigures()
{
    const Registration company = m_server->registerCompany();
    // Five deployed, two available and one on leave. The visa dates lie on both sides of the 60
    // day limit: 59 days is listed, 61 is not, one that ran out three days ago is, and an empty
    // date is not.
    const struct { const char *badge, *status; QString visa; } fixture[] = {
        {"LB-1", "Deployed", day(-3)}, {"LB-2", "Deployed", day(10)}, {"LB-3", "Deployed", day(59)},
        {"LB-4", "Deployed", day(61)}, {"LB-5", "Deployed", ""}, {"LB-6", "Available", ""},
        {"LB-7", "Available", day(200)}, {"LB-8", "On Leave", day(400)},
    };
    for (const auto &w : fixture)
        QCOMPARE(m_server->postJson("api/labours", worker(w.badge, "W", w.status, w.visa), company.dataId).status, 200);
    for (const char *name : {"A LLC", "B LLC", "C LLC"})
        QCOMPARE(m_server->postJson("api/clients", client(name), company.dataId).status, 200);

    const HttpReply reply = m_server->get("api/dashboard/summary?dataid=" + company.dataId);
    QCOMPARE(reply.status, 200);
    const QJsonObject summary = reply.object();
    QCOMPARE(summary.value("totalLabours").toInt(), 8);
    QCOMPARE(summary.value("deployedLabours").toInt(), 5);
    QCOMPARE(summary.value("availableLabours").toInt(), 2);
    // The half is rounded up; cutting it off would give 62. The worker on leave counts in the
    // divisor, since 5 of 7 would give 71.
    QCOMPARE(summary.value("benchUtilizationRate").toInt(), 63); // 5 × 100 / 8 = 62.5
    QCOMPARE(summary.value("totalClients").toInt(), 3);
    // The company has workers and clients but no invoices, timesheets or payroll, so each amount
    // must be zero.
    for (const char *amount : {"receivables", "monthlyBilling", "monthlyWages", "netMargin"})
        QCOMPARE(summary.value(QLatin1String(amount)).toDouble(), 0.0);
    const QJsonArray expiring = summary.value("expiringVisas").toArray();
    QStringList badges;
    for (const QJsonValue &entry : expiring)
        badges << entry.toObject().value("badge_no").toString();
    // Compares the order too: the soonest expiry comes first, with the visa that has already run
    // out at the top.
    QCOMPARE(badges, (QStringList{"LB-1", "LB-2", "LB-3"}));
    QCOMPARE(summary.value("expiringVisasCount").toInt(), 3);
    QCOMPARE(expiring.first().toObject().value("visa_expiry").toString(), day(-3));
    QCOMPARE(expiring.first().toObject().value("status").toString(), QStringLiteral("Deployed"));
}

void ServerRecordsTest::demoDashboardAgreesWithCollections()
{
    const QJsonObject summary = m_server->get("api/dashboard/summary?dataid=cmdemo_").object();
    const QJsonArray workers = m_server->get("api/labours?dataid=cmdemo_").array();
    const auto countStatus = [&](const char *status) {
        return std::count_if(workers.begin(), workers.end(), [&](const QJsonValue &w) { return w.toObject().value("status").toString() == QLatin1String(status); });
    };
    QCOMPARE(summary.value("totalLabours").toInt(), int(workers.size()));
    QCOMPARE(summary.value("deployedLabours").toInt(), int(countStatus("Deployed")));
    QCOMPARE(summary.value("availableLabours").toInt(), int(countStatus("Available")));
    // Makes sure that the demo data has workers who belong to neither of the two counts above, so
    // those counts cannot simply add up to the total.
    QVERIFY(countStatus("On Leave") > 0);
    QCOMPARE(summary.value("totalClients").toInt(), 4);

    // Work dates are text with the year first, so this month's rows are those that begin with, for
    // example, "2027-03".
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    const double billing = sumOf(m_server->get("api/timesheets?dataid=cmdemo_").array(), "billing_amount",
                                 [&](const QJsonObject &t) { return t.value("work_date").toString().startsWith(month); });
    // All payroll and invoice rows are added without a month filter, unlike the billing above. The
    // dashboard figures are expected to agree with exactly these sums.
    const double wages = sumOf(m_server->get("api/payroll?dataid=cmdemo_").array(), "net_salary");
    const double receivables = sumOf(m_server->get("api/invoices?dataid=cmdemo_").array(), "balance_amount");
    // Rules out an agreement of zero with zero, which empty collections would give.
    QVERIFY(billing > 0 && wages > 0 && receivables > 0);
    // The server and this test may add the decimals in a different order, so the sums are compared
    // within 0.01 and not for equality.
    QVERIFY(std::fabs(summary.value("monthlyBilling").toDouble() - billing) < 0.01);
    QVERIFY(std::fabs(summary.value("monthlyWages").toDouble() - wages) < 0.01);
    QVERIFY(std::fabs(summary.value("netMargin").toDouble() - (billing - wages)) < 0.01);
    QVERIFY(std::fabs(summary.value("receivables").toDouble() - receivables) < 0.01);
    // Visas in every band.
    int critical = 0, warning = 0;
    for (const QJsonValue &w : workers) {
        // daysTo gives 0 when a date is invalid, so a worker without a readable visa date would
        // count as critical here. The final comparison relies on the demo workers having one.
        const qint64 days = QDate::currentDate().daysTo(QDate::fromString(w.toObject().value("visa_expiry").toString(), Qt::ISODate));
        // Each condition adds 0 or 1 and no visa counts twice: 30 days is critical, 31 to 60 is a
        // warning, 61 is neither. Visas that have run out have negative days and are critical.
        critical += days <= 30;
        warning += days > 30 && days <= 60;
    }
    QVERIFY(critical >= 3);
    QVERIFY(warning >= 3);
    QCOMPARE(summary.value("expiringVisas").toArray().size(), critical + warning);
}

CREWMARK_TEST_GUILESS_MAIN(ServerRecordsTest)
#include "tst_server_records.moc"
