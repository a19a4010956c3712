// What the server keeps whole under bad values and concurrent requests:
// amounts and dates it can compute with, balances and deployments it owns,
// saves that change only what they send, unique client codes, text without
// U+0000, and logs that hold no values and no forged lines.

#include "database_behind.h"
#include "server_process.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <functional>
#include <latch>
#include <thread>
#include "test_program.h"

namespace {

// The id of 0 asks the server for a new record, whose id is then read from the reply. The badge is
// built from the first name ("Ravi" gives "LB-Ravi"), so workers of one company need different
// first names, or a badge set over this one.
QJsonObject worker(const QString &first, const QString &status = QStringLiteral("Available"))
{
    return QJsonObject{{"id", 0}, {"badge_no", "LB-" + first}, {"first_name", first}, {"last_name", "Test"},
                       {"trade_name", "Mason"}, {"visa_expiry", ""}, {"hourly_cost_rate", 1.5},
                       {"hourly_billing_rate", 3.5}, {"status", status}, {"notes", ""}};
}

// An empty code, the default, leaves it to the server to give the client one;
// clientCodesStayUnique relies on that.
QJsonObject client(const QString &name, const QString &code = {})
{
    return QJsonObject{{"id", 0}, {"company_name", name}, {"client_code", code}, {"city", "Muscat"},
                       {"payment_terms", "Net 30"}, {"credit_limit", 15000}, {"balance_due", 0}, {"status", "Active"}};
}

// Gives an empty object when no row has the id. Its fields then read as empty text and 0.0, so
// comparing with a non-empty value also proves that the record is there.
QJsonObject recordWithId(const QJsonArray &rows, qint64 id)
{
    for (const QJsonValue &row : rows)
        if (row.toObject().value("id").toInteger() == id)
            return row.toObject();
    return {};
}

// Runs count requests at once (each on its own thread, released together) and
// gives back their replies in order.
QList<HttpReply> concurrently(int count, const std::function<HttpReply(int)> &request)
{
    // Sized before any thread starts, so a thread assigns to its own element and the list is not
    // resized while they run.
    QList<HttpReply> replies(count);
    // The latch count has to equal the number of threads: each thread counts it down once and then
    // waits, and with fewer threads than counts they would wait for ever.
    std::latch start(count);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before this function returns.
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            replies[i] = request(i);
        });
    // Joining comes before the return for two reasons: the replies are complete only then, and
    // destroying a thread that is still joinable ends the program.
    for (std::thread &t : threads)
        t.join();
    return replies;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The tests share m_server but register a company of
// their own each time, so exact row counts such as 0 or 1 hold whatever ran before. The log test
// starts a server for itself.
class ServerIntegrityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void outOfRangeAmountsAreRefused_data();
    void outOfRangeAmountsAreRefused();
    void registerSaveKeepsTheBalance();
    void staleSaveCannotDeployTwice();
    void saveChangesOnlyWhatItSends();
    void concurrentSavesKeepEveryField();
    void concurrentMobilisationsDeployOnce();
    void clientCodesStayUnique();
    void badgeNumbersStayUnique();
    void datesAndIdsAreChecked_data();
    void datesAndIdsAreChecked();
    void unreadableStoredVisaDateIsAnAlert();
    void registrationNeedsAPlausibleEmail_data();
    void registrationNeedsAPlausibleEmail();
    void nulCharacterIsRefused_data();
    void nulCharacterIsRefused();
    void logsHoldNoValuesAndNoForgedLines();

private:
    // An id stays 0 when its record was not created, so a check for an id above 0 tells whether
    // the set-up worked.
    struct Fixture {
        Registration company;
        qint64 workerId = 0;
        qint64 clientId = 0;
    };
    Fixture newCompany();
    HttpReply send(const QString &method, const QString &path, const QByteArray &body, const QString &dataId) const;

    // Started in initTestCase and shared by the tests after it. Its output keeps growing over the
    // run, so a test that looks at the log has to remember where its own part begins.
    std::unique_ptr<ServerProcess> m_server;
};

void ServerIntegrityTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>();
    // A failure here makes Qt Test skip the test functions, which is why they use m_server without
    // checking it.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
}

// A company with one available worker and one client ("Acme LLC").
ServerIntegrityTest::Fixture ServerIntegrityTest::newCompany()
{
    Fixture f;
    f.company = m_server->registerCompany();
    // The ids stay 0 on this path, and the caller sees the failure through company.ok().
    if (!f.company.ok())
        return f;
    // A reply without an id reads as 0 rather than stopping here, so a refused worker or client
    // shows up in the caller's checks.
    f.workerId = m_server->postJson("api/labours", worker("Ravi"), f.company.dataId).object().value("id").toInteger();
    f.clientId = m_server->postJson("api/clients", client("Acme LLC"), f.company.dataId).object().value("id").toInteger();
    return f;
}

// A request whose body is sent as given (JSON text, or a gateway form), with
// the company's data id in the header and the fixture's session.
HttpReply ServerIntegrityTest::send(const QString &method, const QString &path, const QByteArray &body, const QString &dataId) const
{
    // A GET carries neither the body nor dataId, so the path has to name the company itself;
    // callers put the data id into the query first.
    if (method == QLatin1String("GET"))
        return m_server->get(path);
    // The first 8 characters are "backend/", so "backend/getdatasid.php" is passed on as
    // "getdatasid.php". The DATAID mark inside the SQL text is filled in here, while the marks in
    // JSON bodies and paths are filled in by the tests. The sign-in path "backend/api.php" does
    // not match and goes out as JSON below.
    if (path.startsWith(QLatin1String("backend/getdata")))
        return m_server->gateway(path.mid(8), QString::fromUtf8(body).replace(QLatin1String("DATAID"), dataId));
    // The text is parsed and sent as an object, so the WORKER and CLIENT marks must already be
    // numbers. Text that is not valid JSON would go out as an empty object and be refused for
    // another reason than the row intends.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return m_server->postJson(path, document.object(), dataId);
}

void ServerIntegrityTest::outOfRangeAmountsAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("field");   // the key, or the field's name as the forms label it
    // Still a finite double, as the type reaches about 1.8e308. It gets through number parsing, so
    // the refusal has to come from a range check; sums and products of such values are what could
    // run over to infinity.
    const QByteArray huge = "1.8e299";
    // The raw string ends at the first parenthesis followed by a quote, so the number and the
    // closing brace are joined on after it.
    QTest::newRow("receipt, huge") << "api/accounting/receipts" << QByteArray(R"({"client_name":"Acme LLC","amount":)" + huge + "}") << "amount";
    QTest::newRow("receipt, over the bound") << "api/accounting/receipts" << QByteArray(R"({"client_name":"Acme LLC","amount":1000000001})") << "amount";
    QTest::newRow("receipt, negative") << "api/accounting/receipts" << QByteArray(R"({"client_name":"Acme LLC","amount":-5})") << "amount";
    QTest::newRow("expense, huge") << "api/accounting/expenses" << QByteArray(R"({"category":"Transport","amount":)" + huge + "}") << "amount";
    QTest::newRow("worker cost rate") << "api/labours" << QByteArray(R"({"first_name":"A","hourly_cost_rate":)" + huge + "}") << "hourly_cost_rate";
    QTest::newRow("worker billing rate negative") << "api/labours" << QByteArray(R"({"first_name":"A","hourly_billing_rate":-1})") << "hourly_billing_rate";
    QTest::newRow("credit limit") << "api/clients" << QByteArray(R"({"company_name":"B","credit_limit":)" + huge + "}") << "credit_limit";
    // WORKER and CLIENT stand without quotes because the test puts the fixture's ids there as JSON
    // numbers. The ids must be real ones, or the request could fail for a missing worker before
    // the rate matters.
    QTest::newRow("agreed rate") << "api/deployments" << QByteArray(R"({"labour_id":WORKER,"client_id":CLIENT,"site_id":1,"agreed_hourly_rate":)" + huge + "}") << "agreed_hourly_rate";
    QTest::newRow("agreed OT rate negative") << "api/deployments" << QByteArray(R"({"labour_id":WORKER,"client_id":CLIENT,"site_id":1,"agreed_ot_rate":-2})") << "agreed_ot_rate";
    QTest::newRow("offered rate") << "api/crm/quotations" << QByteArray(R"({"client_name":"C","offered_hourly_rate":)" + huge + "}") << "offered_hourly_rate";
    QTest::newRow("contract value") << "api/crm/quotations" << QByteArray(R"({"client_name":"C","estimated_contract_value":1e12})") << "estimated_contract_value";
    // Bounds of the meaning of a field, named as the forms label it.
    QTest::newRow("billing rate beyond an hour's worth") << "api/labours" << QByteArray(R"({"first_name":"A","hourly_billing_rate":99999999})") << "Client Billing Rate";
    // A check that first rounded to two decimals would see 1000.00 here and let the value through.
    QTest::newRow("cost rate just past the bound") << "api/labours" << QByteArray(R"({"first_name":"A","hourly_cost_rate":1000.001})") << "Agency Cost Rate";
    QTest::newRow("credit limit beyond") << "api/clients" << QByteArray(R"({"company_name":"B","credit_limit":10000001})") << "Credit Limit";
    QTest::newRow("agreed rate beyond") << "api/deployments" << QByteArray(R"({"labour_id":WORKER,"client_id":CLIENT,"site_id":1,"agreed_hourly_rate":1500})") << "Agreed Hourly Rate";
    QTest::newRow("headcount beyond") << "api/crm/quotations" << QByteArray(R"({"client_name":"C","headcount_requested":1001})") << "Headcount Needed";
    // With the row above this covers both ends of the range: 1001 is too many and 0 too few,
    // though 0 is not negative.
    QTest::newRow("headcount of nobody") << "api/crm/quotations" << QByteArray(R"({"client_name":"C","headcount_requested":0})") << "Headcount Needed";
    // One more than the 10000000 that the test body has accepted further down, so the two together
    // fix where the bound lies.
    QTest::newRow("receipt beyond") << "api/accounting/receipts" << QByteArray(R"({"client_name":"Acme LLC","amount":10000001})") << "Amount Received";
    // The gateway takes its values by position: the huge number is the 15th value, matching
    // hourly_billing_rate as the 15th column. The other values are plain ones, so that this column
    // is the one to be refused. The reply has to name the column, not the form's label.
    QTest::newRow("gateway insert rate") << "backend/getdatasid.php"
                                         << QByteArray("INSERT INTO `DATAIDlabours` (badge_no, first_name, last_name, nationality, trade_name, "
                                                       "skill_level, mobile, passport_no, passport_expiry, national_id, id_expiry, visa_status, "
                                                       "visa_expiry, hourly_cost_rate, hourly_billing_rate, camp_location, status, notes) VALUES "
                                                       "('B', 'A', '', '', 'Mason', 'Skilled', '', '', '', '', '', 'Valid', '', 1.5, ") + huge
                                                + ", 'Camp', 'Available', '')"
                                         << "hourly_billing_rate";
}

void ServerIntegrityTest::outOfRangeAmountsAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, field);
    // A company per row keeps the rows apart: the receipt accepted at the end of one row would
    // otherwise spoil the ledger count of 0 in the next.
    const Fixture f = newCompany();
    QVERIFY(f.company.ok() && f.workerId > 0 && f.clientId > 0);
    // This has to happen before send parses the text, since the bare words are not JSON.
    body.replace("WORKER", QByteArray::number(f.workerId)).replace("CLIENT", QByteArray::number(f.clientId));
    const HttpReply reply = send("POST", path, body, f.company.dataId);
    QCOMPARE(reply.status, 400);
    QVERIFY2(reply.error().contains(field), reply.body.constData());
    if (path.startsWith(QLatin1String("backend/")))
        QVERIFY2(reply.body.contains(field.toUtf8()), reply.body.constData());

    // Nothing was written, and every figure is still a number.
    QCOMPARE(m_server->get("api/accounting/ledgers?dataid=" + f.company.dataId).array().size(), 0);
    QCOMPARE(m_server->get("api/deployments?dataid=" + f.company.dataId).array().size(), 0);
    // The one row is the fixture's worker; a refused worker that was stored after all would make
    // it 2. The client count below works the same way.
    QCOMPARE(m_server->get("api/labours?dataid=" + f.company.dataId).array().size(), 1);
    QCOMPARE(m_server->get("api/clients?dataid=" + f.company.dataId).array().size(), 1);
    const QJsonObject summary = m_server->get("api/accounting/summary?dataid=" + f.company.dataId).object();
    // An empty summary would let the loop below pass without checking a single figure.
    QVERIFY(!summary.isEmpty());
    for (auto it = summary.begin(); it != summary.end(); ++it)
        QVERIFY2(it.value().isDouble() && std::isfinite(it.value().toDouble()), qPrintable(it.key()));

    // The largest amount allowed is taken, and the books stay balanced.
    QCOMPARE(m_server->postJson("api/accounting/receipts", {{"client_name", "Acme LLC"}, {"amount", 1e7}}, f.company.dataId).status, 200);
    // A receipt with no invoice before it puts the client in credit: the bank goes from 0 to
    // 10000000 and the receivable from 0 to -10000000, so the two still add up to 0.
    const QJsonObject after = m_server->get("api/accounting/summary?dataid=" + f.company.dataId).object();
    QCOMPARE(after.value("bankBalance").toDouble(), 1e7);
    QCOMPARE(after.value("accountsReceivable").toDouble(), -1e7);
}

void ServerIntegrityTest::registerSaveKeepsTheBalance()
{
    const Fixture f = newCompany();
    QVERIFY(f.company.ok());
    const QString list = "api/clients?dataid=" + f.company.dataId;
    // Read before the receipt on purpose. This copy holds a balance of 0 and later plays the part
    // of a screen that was opened too early.
    const QJsonObject before = recordWithId(m_server->get(list).array(), f.clientId);
    QCOMPARE(before.value("balance_due").toDouble(), 0.0);

    QCOMPARE(m_server->postJson("api/accounting/receipts", {{"client_name", "Acme LLC"}, {"amount", 250}}, f.company.dataId).status, 200);
    // The receipt lowers what the client owes: 0 - 250 = -250.
    QCOMPARE(recordWithId(m_server->get(list).array(), f.clientId).value("balance_due").toDouble(), -250.0);

    // A save of the record read before the receipt: its other fields change,
    // the balance stays the server's.
    QJsonObject stale = before;
    // The copy still carries balance_due 0. If the save wrote that field, the balance would go
    // from -250 back to 0 and the receipt would be lost from it.
    stale.insert("contact_person", "Noor");
    QCOMPARE(m_server->postJson("api/clients", stale, f.company.dataId).status, 200);
    const QJsonObject after = recordWithId(m_server->get(list).array(), f.clientId);
    QCOMPARE(after.value("contact_person").toString(), QStringLiteral("Noor"));
    // The save was answered with 200, so a balance in a save is passed over rather than refused.
    QCOMPARE(after.value("balance_due").toDouble(), -250.0);

    // A new client's balance is its opening balance; later saves leave it.
    QJsonObject owing = client("Owing LLC");
    // The record has id 0, so this balance arrives with a new client and is kept as sent.
    owing.insert("balance_due", 99.5);
    const qint64 id = m_server->postJson("api/clients", owing, f.company.dataId).object().value("id").toInteger();
    QCOMPARE(recordWithId(m_server->get(list).array(), id).value("balance_due").toDouble(), 99.5);
    // Sends the balance on purpose, with no other field to change. The 99.5 read back shows that
    // not even an explicit 0 replaces it.
    QCOMPARE(m_server->postJson("api/clients", {{"id", id}, {"balance_due", 0}}, f.company.dataId).status, 200);
    QCOMPARE(recordWithId(m_server->get(list).array(), id).value("balance_due").toDouble(), 99.5);
    // The record still has id 0, so this is another new client, and an opening balance is the case
    // where the sent amount counts and needs its range checked.
    owing.insert("balance_due", 1.8e299);
    const HttpReply huge = m_server->postJson("api/clients", owing, f.company.dataId);
    QCOMPARE(huge.status, 400);
    QVERIFY(huge.error().contains("balance_due"));
}

void ServerIntegrityTest::staleSaveCannotDeployTwice()
{
    const Fixture f = newCompany();
    QVERIFY(f.company.ok());
    // Taken before the mobilisation, so its status is "Available"; saving it later is what a
    // client with an old list would do.
    const QJsonObject read = recordWithId(m_server->get("api/labours?dataid=" + f.company.dataId).array(), f.workerId);
    const QJsonObject mobilise{{"labour_id", f.workerId}, {"client_id", f.clientId}, {"site_id", 1}};
    QCOMPARE(m_server->postJson("api/deployments", mobilise, f.company.dataId).status, 200);

    // The worker read before the mobilisation ("Available") is saved back:
    // its other fields are saved, its status stays the server's "Deployed"
    // while the deployment is active, whatever the save sends.
    QJsonObject stale = read;
    stale.insert("notes", "saved from a stale list");
    // The stale status does not make the save fail: the answer is 200, and the notes in the same
    // body are stored.
    QCOMPARE(m_server->postJson("api/labours", stale, f.company.dataId).status, 200);
    // A status other than the stale one gets the same treatment, which shows that the rule hangs
    // on the active deployment and not on the value sent.
    QCOMPARE(m_server->postJson("api/labours", {{"id", f.workerId}, {"status", "On Leave"}}, f.company.dataId).status, 200);
    const QJsonObject after = recordWithId(m_server->get("api/labours?dataid=" + f.company.dataId).array(), f.workerId);
    QCOMPARE(after.value("status").toString(), QStringLiteral("Deployed"));
    QCOMPARE(after.value("notes").toString(), QStringLiteral("saved from a stale list"));
    // The same body as the first mobilisation. Had either save above put the status back, the
    // worker could look free and a second deployment could be made.
    const HttpReply again = m_server->postJson("api/deployments", mobilise, f.company.dataId);
    QCOMPARE(again.status, 409);
    QVERIFY2(again.error().contains("deployed"), again.body.constData());
    // The count shows that the refused request left no row behind, which the 409 alone does not
    // prove.
    QCOMPARE(m_server->get("api/deployments?dataid=" + f.company.dataId).array().size(), 1);
}

void ServerIntegrityTest::saveChangesOnlyWhatItSends()
{
    const Fixture f = newCompany();
    QVERIFY(f.company.ok());
    const QString list = "api/labours?dataid=" + f.company.dataId;
    // The body holds the id and one field. A server that took missing keys as blanks would empty
    // the name, trade and rates, which the checks below compare with the fixture's values.
    QCOMPARE(m_server->postJson("api/labours", {{"id", f.workerId}, {"notes", "night shift only"}}, f.company.dataId).status, 200);
    const QJsonObject after = recordWithId(m_server->get(list).array(), f.workerId);
    QCOMPARE(after.value("notes").toString(), QStringLiteral("night shift only"));
    QCOMPARE(after.value("first_name").toString(), QStringLiteral("Ravi"));
    QCOMPARE(after.value("trade_name").toString(), QStringLiteral("Mason"));
    QCOMPARE(after.value("hourly_billing_rate").toDouble(), 3.5);
    // Blanking the one required text is refused, and changes nothing.
    const HttpReply blank = m_server->postJson("api/labours", {{"id", f.workerId}, {"first_name", " "}, {"notes", "x"}}, f.company.dataId);
    // The name is a single blank, so a test for empty text alone would accept it. The notes travel
    // in the same body to show that a refused save is refused whole: they stay "night shift only"
    // and do not become "x".
    QCOMPARE(blank.status, 400);
    QVERIFY(blank.error().contains("first_name"));
    QCOMPARE(recordWithId(m_server->get(list).array(), f.workerId).value("notes").toString(), QStringLiteral("night shift only"));
}

void ServerIntegrityTest::concurrentSavesKeepEveryField()
{
    const Fixture f = newCompany();
    QVERIFY(f.company.ok());
    // Pairs of saves of one worker at once, each changing its own field.
    for (int round = 0; round < 5; ++round) {
        // The round number makes the texts differ from those of the round before, so a value left
        // over from an earlier round cannot pass for a saved one.
        const QString name = QStringLiteral("Name %1").arg(round);
        const QString notes = QStringLiteral("Notes %1").arg(round);
        // The two saves have no field in common, so both changes must survive in whichever order
        // they are carried out. A server that read the whole row, changed one field and wrote the
        // row back without guarding the steps could lose the other one.
        const QList<HttpReply> replies = concurrently(2, [&](int i) {
            const QJsonObject change = i == 0 ? QJsonObject{{"id", f.workerId}, {"first_name", name}}
                                              : QJsonObject{{"id", f.workerId}, {"notes", notes}};
            return m_server->postJson("api/labours", change, f.company.dataId);
        });
        // Both have to succeed: turning one of the pair away as a conflict would keep the data
        // whole but does not count as correct here.
        QCOMPARE(replies[0].status, 200);
        QCOMPARE(replies[1].status, 200);
        const QJsonObject stored = recordWithId(m_server->get("api/labours?dataid=" + f.company.dataId).array(), f.workerId);
        QCOMPARE(stored.value("first_name").toString(), name);
        QCOMPARE(stored.value("notes").toString(), notes);
    }
}

void ServerIntegrityTest::concurrentMobilisationsDeployOnce()
{
    const Fixture f = newCompany();
    QVERIFY(f.company.ok());
    // All of these requests ask for the same worker, so one can win at most. More requests make it
    // likelier that several check the worker's status before the winner has changed it.
    const int count = 14;
    const QList<HttpReply> replies = concurrently(count, [&](int) {
        return m_server->postJson("api/deployments", {{"labour_id", f.workerId}, {"client_id", f.clientId}, {"site_id", 1}},
                                  f.company.dataId);
    });
    int ok = 0, conflict = 0;
    for (const HttpReply &reply : replies) {
        // A comparison adds 1 when true and 0 when false.
        ok += reply.status == 200;
        conflict += reply.status == 409;
    }
    QCOMPARE(ok, 1);
    // With 1 success and 13 conflicts, all 14 replies are accounted for, so none of them ended in
    // another status such as 500.
    QCOMPARE(conflict, count - 1);
    // Guards against a deployment that was stored although its reply said conflict.
    QCOMPARE(m_server->get("api/deployments?dataid=" + f.company.dataId).array().size(), 1);
}

void ServerIntegrityTest::clientCodesStayUnique()
{
    const Registration company = m_server->registerCompany();
    QVERIFY(company.ok());
    const QString list = "api/clients?dataid=" + company.dataId;
    const auto save = [&](const QJsonObject &record) { return m_server->postJson("api/clients", record, company.dataId); };
    // Reads the list afresh at each call, so it shows what is stored and not what a save replied.
    const auto codeOf = [&](qint64 id) { return recordWithId(m_server->get(list).array(), id).value("client_code").toString(); };

    // The order of these three saves matters: the typed code must be in place before the server
    // picks one, or there would be nothing for it to step over.
    const qint64 byHand = save(client("Hand LLC", "CL-002")).object().value("id").toInteger();
    const qint64 first = save(client("First LLC")).object().value("id").toInteger();
    const qint64 second = save(client("Second LLC")).object().value("id").toInteger();
    QCOMPARE(codeOf(byHand), QStringLiteral("CL-002"));
    QCOMPARE(codeOf(first), QStringLiteral("CL-003")); // the count says 2; CL-002 is taken
    // With two clients stored, a code taken from the count alone would be CL-003, which the client
    // before has just received.
    QCOMPARE(codeOf(second), QStringLiteral("CL-004"));

    // A code that another client holds: refused, on a new client and on a save.
    const HttpReply taken = save(client("Copy LLC", "CL-003"));
    QCOMPARE(taken.status, 409);
    QVERIFY(taken.error().contains("CL-003"));
    // CL-004 belongs to the second client. The refused save leaves the typed code at CL-002, which
    // the gateway insert below depends on for its conflict.
    QCOMPARE(save({{"id", byHand}, {"client_code", "CL-004"}}).status, 409);
    // A save cannot blank a code; saving a client's own code is no conflict.
    QCOMPARE(save({{"id", first}, {"client_code", ""}, {"city", "Sohar"}}).status, 200);
    // The blank code came with a city in an accepted save, so the blank is passed over without an
    // error.
    QCOMPARE(codeOf(first), QStringLiteral("CL-003"));
    // The search for a holder of the code has to leave out the record being saved, or a form that
    // sends all its fields back could not be saved.
    QCOMPARE(save({{"id", first}, {"client_code", "CL-003"}}).status, 200);
    // The gateway insert follows the same rule.
    const HttpReply gateway = m_server->gateway("getdatasid.php",
        "INSERT INTO `" + company.dataId + "clients` (company_name, client_code, contact_person, email, phone, cr_tax_number, "
        "address, city, payment_terms, credit_limit, balance_due, status) VALUES ('Gate LLC', 'CL-002', '', '', '', '', '', "
        "'Muscat', 'Net 30', 10000, 0, 'Active')");
    QCOMPARE(gateway.status, 409);
    // The three are the clients made at the top; neither "Copy LLC" nor "Gate LLC" was stored.
    QCOMPARE(m_server->get(list).array().size(), 3);
}

void ServerIntegrityTest::badgeNumbersStayUnique()
{
    const Registration company = m_server->registerCompany();
    QVERIFY(company.ok());
    const QString list = "api/labours?dataid=" + company.dataId;
    const auto save = [&](const QJsonObject &record) { return m_server->postJson("api/labours", record, company.dataId); };
    const auto badgeOf = [&](qint64 id) { return recordWithId(m_server->get(list).array(), id).value("badge_no").toString(); };
    // Replaces the badge that worker() builds from the name; an empty badge asks the server to
    // choose.
    const auto named = [](const QString &first, const QString &badge) {
        QJsonObject w = worker(first);
        w.insert("badge_no", badge);
        return w;
    };

    // Saved first, so that the number the server would come to next is already in use.
    const qint64 byHand = save(named("Ravi", "LB-1002")).object().value("id").toInteger();
    // Saved without a badge (the dialog had no list to propose one from): the
    // server gives the next free one, past the ones typed by hand.
    const qint64 first = save(named("Ali", "")).object().value("id").toInteger();
    const qint64 second = save(named("Omar", "")).object().value("id").toInteger();
    QCOMPARE(badgeOf(byHand), QStringLiteral("LB-1002"));
    QCOMPARE(badgeOf(first), QStringLiteral("LB-1003"));   // the count says 1002, which is taken
    // Two workers are stored by now, so the count would say 1003, which the one before has just
    // been given.
    QCOMPARE(badgeOf(second), QStringLiteral("LB-1004"));

    // A second worker with a badge the company already uses: refused with the reason.
    const HttpReply taken = save(named("Copy", "LB-1002"));
    QCOMPARE(taken.status, 409);
    // The whole sentence is compared, so a change to the server's wording has to be made here as
    // well.
    QCOMPARE(taken.error(), QStringLiteral("another worker already has the badge number \"LB-1002\""));
    // LB-1004 is the second worker's badge, so the rule covers a change to a stored worker as well
    // as a new one.
    QCOMPARE(save({{"id", first}, {"badge_no", "LB-1004"}}).status, 409);
    // A worker saved with its own badge is no conflict, and a badge is never blanked.
    QCOMPARE(save({{"id", first}, {"badge_no", "LB-1003"}, {"camp_location", "Camp B"}}).status, 200);
    QCOMPARE(save({{"id", first}, {"badge_no", ""}}).status, 200);
    // Checked after the refused, the own and the blank badge together: none of the three saves may
    // have moved it.
    QCOMPARE(badgeOf(first), QStringLiteral("LB-1003"));
    // The gateway insert follows the same rule.
    const HttpReply gateway = m_server->gateway("getdatasid.php",
        "INSERT INTO `" + company.dataId + "labours` (badge_no, first_name, last_name, nationality, trade_name, skill_level, "
        "mobile, passport_no, passport_expiry, national_id, id_expiry, visa_status, visa_expiry, hourly_cost_rate, "
        "hourly_billing_rate, camp_location, status, notes) VALUES ('LB-1004', 'Gate', '', '', 'Mason', 'Skilled', '', '', "
        "'', '', '', 'Valid', '', 1.5, 3.5, 'Camp', 'Available', '')");
    QCOMPARE(gateway.status, 409);
    // Ravi, Ali and Omar; the refused "Copy" and the gateway's "Gate" are not among them.
    QCOMPARE(m_server->get(list).array().size(), 3);
}

void ServerIntegrityTest::datesAndIdsAreChecked_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorPart");
    // The text has the right shape, so matching a pattern is not enough: the day has to exist in
    // the calendar.
    QTest::newRow("visa on 30 February") << "POST" << "api/labours" << QByteArray(R"({"first_name":"A","visa_expiry":"2026-02-30"})") << 400 << "visa_expiry";
    QTest::newRow("visa day first") << "POST" << "api/labours" << QByteArray(R"({"first_name":"A","visa_expiry":"05/02/2026"})") << 400 << "visa_expiry";
    // The first ten characters are a good date, so the check has to cover the text up to its end.
    QTest::newRow("visa with time") << "POST" << "api/labours" << QByteArray(R"({"first_name":"A","visa_expiry":"2026-02-03T10:00"})") << 400 << "visa_expiry";
    // With an id this is a save of a stored worker, which takes the same check as a new one.
    QTest::newRow("visa of a worker") << "POST" << "api/labours" << QByteArray(R"({"id":WORKER,"visa_expiry":"2026-13-01"})") << 400 << "visa_expiry";
    QTest::newRow("start with slashes") << "POST" << "api/deployments" << QByteArray(R"({"labour_id":WORKER,"client_id":CLIENT,"site_id":1,"start_date":"2026/12/01"})") << 400 << "start_date";
    // Unicode counts these characters as digits too, so a check built on QChar::isDigit would
    // accept them. An ordinary string is used because the byte escapes do not work in a raw one;
    // each escape ends at the next backslash or at the hyphen.
    QTest::newRow("start in Arabic digits") << "POST" << "api/deployments" << QByteArray("{\"labour_id\":WORKER,\"client_id\":CLIENT,\"site_id\":1,\"start_date\":\"\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa6-12-01\"}") << 400 << "start_date";
    // 4294967297 is 2^32 + 1. Cut to 32 bits it becomes 1, the site that the valid requests in
    // these tests use, so a narrowing conversion would deploy to the wrong site instead of
    // answering 404.
    QTest::newRow("site past 32 bits") << "POST" << "api/deployments" << QByteArray(R"({"labour_id":WORKER,"client_id":CLIENT,"site_id":4294967297})") << 404 << "site";
    QTest::newRow("site 0") << "POST" << "api/deployments" << QByteArray(R"({"labour_id":WORKER,"client_id":CLIENT,"site_id":0})") << 404 << "site";
    // Cut to 32 bits this would be worker 1, which may be somebody else's record.
    QTest::newRow("worker past 32 bits") << "POST" << "api/deployments" << QByteArray(R"({"labour_id":4294967297,"client_id":CLIENT,"site_id":1})") << 404 << "worker";
    QTest::newRow("month with a slash") << "GET" << "api/payroll?dataid=DATAID&month=2026/12" << QByteArray() << 400 << "month";
    QTest::newRow("month 13") << "GET" << "api/payroll?dataid=DATAID&month=2026-13" << QByteArray() << 400 << "month";
    // Starts with a valid month, so reading just the first seven characters would wrongly take it.
    QTest::newRow("month with a day") << "GET" << "api/payroll?dataid=DATAID&month=2026-12-01" << QByteArray() << 400 << "month";
}

void ServerIntegrityTest::datesAndIdsAreChecked()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, errorPart);
    const Fixture f = newCompany();
    QVERIFY(f.company.ok());
    body.replace("WORKER", QByteArray::number(f.workerId)).replace("CLIENT", QByteArray::number(f.clientId));
    // Needed for the GET rows, whose path send passes on as it is.
    path.replace("DATAID", f.company.dataId);
    const HttpReply reply = send(method, path, body, f.company.dataId);
    QCOMPARE(reply.status, status);
    QVERIFY2(reply.error().contains(errorPart), reply.body.constData());
    QCOMPARE(m_server->get("api/labours?dataid=" + f.company.dataId).array().size(), 1);
    // The fixture's worker was created with an empty visa date. This matters most for the row that
    // saves that very worker: the refused date must not have reached it.
    QCOMPARE(recordWithId(m_server->get("api/labours?dataid=" + f.company.dataId).array(), f.workerId).value("visa_expiry").toString(), QString());
    QCOMPARE(m_server->get("api/deployments?dataid=" + f.company.dataId).array().size(), 0);
}

void ServerIntegrityTest::unreadableStoredVisaDateIsAnAlert()
{
    const Registration company = m_server->registerCompany();
    QVERIFY(company.ok());
    const QString soon = QDate::currentDate().addDays(5).toString(Qt::ISODate);
    const QString far = QDate::currentDate().addYears(2).toString(Qt::ISODate);
    // Bad and Leap are created with an empty visa date, because the server refuses the dates they
    // need; these are written straight to the database below.
    QJsonObject a = worker("Soon"), b = worker("Far"), c = worker("Bad"), d = worker("Leap");
    a.insert("visa_expiry", soon);
    b.insert("visa_expiry", far);
    for (const QJsonObject &w : {a, b, c, d})
        QCOMPARE(m_server->postJson("api/labours", w, company.dataId).status, 200);
    // Dates stored before they were checked.
    QString error;
    // Three years ahead puts the Leap date well outside the alert period. If 30 February were
    // quietly moved on to March, the worker would look fine for years and the alert would be
    // missing.
    const QString year = QString::number(QDate::currentDate().year() + 3);
    // The statement names no company, so it reaches a worker of that name in any of them. The
    // first names Bad and Leap must therefore stay reserved for this test.
    QVERIFY2(execOnDatabase(*m_server, "UPDATE labours SET visa_expiry = '05/02/2026' WHERE first_name = 'Bad'", &error), qPrintable(error));
    QVERIFY2(execOnDatabase(*m_server, "UPDATE labours SET visa_expiry = '" + year + "-02-30' WHERE first_name = 'Leap'", &error), qPrintable(error));

    const QJsonObject summary = m_server->get("api/dashboard/summary?dataid=" + company.dataId).object();
    QStringList alerts;
    for (const QJsonValue &entry : summary.value("expiringVisas").toArray())
        alerts << entry.toObject().value("badge_no").toString() + (entry.toObject().value("visa_date_unreadable").toBool() ? "?" : "");
    // Sorted because the order of the alerts is not what is tested here; Qt compares the texts by
    // character code.
    alerts.sort();
    // The question mark stands for the unreadable flag, so Soon must be listed without it. Far,
    // two years ahead, must not be listed at all.
    QCOMPARE(alerts, (QStringList{"LB-Bad?", "LB-Leap?", "LB-Soon"}));
    // The count is a field of its own in the reply and has to agree with the three entries in the
    // list.
    QCOMPARE(summary.value("expiringVisasCount").toInt(), 3);
}

void ServerIntegrityTest::registrationNeedsAPlausibleEmail_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("at sign alone") << "@" << false;
    QTest::newRow("no domain") << "a@" << false;
    QTest::newRow("no local part") << "@example.com" << false;
    QTest::newRow("one-letter top label") << "a@example.c" << false;
    QTest::newRow("line break inside") << "a\nb@example.com" << false;
    // The length is given because the text holds a zero: 1 + 1 + 1 for "a", U+0000 and "b", plus
    // 12 for "@example.com", makes 15. Without it the conversion would stop at the zero and test
    // just "a".
    QTest::newRow("NUL inside") << QString::fromUtf16(u"a\u0000b@example.com", 15) << false;
    QTest::newRow("blank inside") << "a b@example.com" << false;
    QTest::newRow("two at signs") << "a@b@example.com" << false;
    // 250 + 12 = 262 characters, well formed otherwise, so the length is the one reason to refuse
    // it.
    QTest::newRow("too long") << QString(250, u'a') + "@example.com" << false;
    QTest::newRow("plain") << "ops.manager@agency-one.om" << true;
    QTest::newRow("digits, underscore, subdomain") << "ops_2@mail.agency.co.om" << true;
}

void ServerIntegrityTest::registrationNeedsAPlausibleEmail()
{
    QFETCH(QString, email);
    QFETCH(bool, accepted);
    // An accepted address gets a random prefix, so that it is a new account even if the database
    // already holds one from an earlier run. Base 36 gives digits and lower-case letters, which
    // keep the address plausible. A refused address stays as it is, since a prefix would give
    // "@example.com" the local part it is meant to lack.
    const QString unique = accepted ? QString::number(QRandomGenerator::global()->generate(), 36) + email : email;
    const Registration result = m_server->registerCompany({}, unique);
    QCOMPARE(result.reply.status, accepted ? 200 : 400);
    QCOMPARE(result.ok(), accepted);
    if (!accepted)
        QVERIFY2(result.reply.error().contains("emailid"), result.reply.body.constData());
}

void ServerIntegrityTest::nulCharacterIsRefused_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("field");
    // In the raw string the escape stays six plain characters; the JSON parser in send turns them
    // into U+0000.
    QTest::newRow("worker name") << "POST" << "api/labours" << QByteArray(R"({"first_name":"Ra\u0000vi"})") << "first_name";
    QTest::newRow("worker notes on a save") << "POST" << "api/labours" << QByteArray(R"({"id":WORKER,"notes":"\u0000"})") << "notes";
    QTest::newRow("client name") << "POST" << "api/clients" << QByteArray(R"({"company_name":"A\u0000"})") << "company_name";
    QTest::newRow("receipt client") << "POST" << "api/accounting/receipts" << QByteArray(R"({"client_name":"Acme\u0000 LLC","amount":5})") << "client_name";
    QTest::newRow("expense description") << "POST" << "api/accounting/expenses" << QByteArray(R"({"category":"Transport","description":"a\u0000","amount":5})") << "description";
    QTest::newRow("quotation contact") << "POST" << "api/crm/quotations" << QByteArray(R"({"client_name":"C","contact_person":"\u0000"})") << "contact_person";
    QTest::newRow("deployment notes") << "POST" << "api/deployments" << QByteArray(R"({"labour_id":WORKER,"client_id":CLIENT,"site_id":1,"notes":"a\u0000"})") << "notes";
    QTest::newRow("sign-in e-mail") << "POST" << "backend/api.php?action=login" << QByteArray(R"({"emailid":"a\u0000@b.com","password":"x"})") << "emailid";
    QTest::newRow("data id in the query") << "GET" << "api/labours?dataid=DATAID%00" << QByteArray() << "dataid";
    QTest::newRow("month in the query") << "GET" << "api/payroll?dataid=DATAID&month=%00" << QByteArray() << "month";
    // The doubled backslash leaves a backslash and a 0 in the SQL text, not a zero byte. The
    // gateway has to refuse the value for what the escape means, so looking for zero bytes in the
    // request is not enough.
    QTest::newRow("gateway insert") << "POST" << "backend/getdatasid.php"
                                    << QByteArray("INSERT INTO `DATAIDclients` (company_name, client_code, contact_person, email, phone, "
                                                  "cr_tax_number, address, city, payment_terms, credit_limit, balance_due, status) VALUES "
                                                  "('Gate\\0 LLC', '', '', '', '', '', '', 'Muscat', 'Net 30', 10000, 0, 'Active')")
                                    << "company_name";
    QTest::newRow("gateway sign-in") << "POST" << "backend/getdata.php"
                                     << QByteArray("SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('a\\0@b.com') AND password = 'x'")
                                     << "emailid";
    // Here a real zero byte sits inside the table name. The length of 47 covers the whole
    // statement, which would otherwise end right after DATAID.
    QTest::newRow("gateway table") << "POST" << "backend/getdata.php" << QByteArray("SELECT * FROM `DATAID\0clients` ORDER BY id DESC", 47)
                                   << "table";
}

void ServerIntegrityTest::nulCharacterIsRefused()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, field);
    const Fixture f = newCompany();
    QVERIFY(f.company.ok());
    body.replace("WORKER", QByteArray::number(f.workerId)).replace("CLIENT", QByteArray::number(f.clientId));
    path.replace("DATAID", f.company.dataId);
    // The shared server may have logged storage failures for earlier tests, so the last check
    // looks only at what is added from here on.
    const QByteArray logBefore = m_server->output();
    const HttpReply reply = send(method, path, body, f.company.dataId);
    QCOMPARE(reply.status, 400);
    // The reply must name both the field and the character, so a 400 given for some other reason
    // does not pass.
    QVERIFY2(reply.body.contains(field.toUtf8()) && reply.body.contains("U+0000"), reply.body.constData());
    // Nothing stored, and no storage failure on the way.
    QCOMPARE(m_server->get("api/labours?dataid=" + f.company.dataId).array().size(), 1);
    // The fixture's notes are empty, so anything else would mean that the refused save of this
    // worker was written.
    QCOMPARE(recordWithId(m_server->get("api/labours?dataid=" + f.company.dataId).array(), f.workerId).value("notes").toString(), QString());
    QCOMPARE(m_server->get("api/clients?dataid=" + f.company.dataId).array().size(), 1);
    QCOMPARE(m_server->get("api/accounting/ledgers?dataid=" + f.company.dataId).array().size(), 0);
    // Refusing must happen before the database is asked: PostgreSQL, for one, cannot hold this
    // character in text and would answer with an error of its own.
    QVERIFY(!m_server->output().mid(logBefore.size()).contains("storage failure"));
}

void ServerIntegrityTest::logsHoldNoValuesAndNoForgedLines()
{
    // A server of its own, so that the whole output belongs to this test and can be searched from
    // the start.
    ServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    const Registration company = server.registerCompany();
    QVERIFY(company.ok());

    // A path that tries to start log lines of its own.
    for (const char *path : {"api/x%0a2026-01-01T00:00:00.000Z forged-line", "api/x%0d%0aforged-line", "api/x%1b[2Kforged-line",
                             "api/x%e2%80%a8forged-line", "api/x%00forged-line"})
        QCOMPARE(server.get(QString::fromLatin1(path)).status, 404);

    // A storage failure whose database error quotes the values of the row.
    const QString trigger = ServerProcess::usesPostgres()
        ? QStringLiteral("CREATE FUNCTION refuse_leak() RETURNS trigger AS $$ BEGIN "
                         "IF NEW.notes LIKE 'leak-%' THEN RAISE EXCEPTION 'refused row %', NEW; END IF; RETURN NEW; END $$ "
                         "LANGUAGE plpgsql; CREATE TRIGGER refuse_leak BEFORE INSERT ON labours FOR EACH ROW EXECUTE FUNCTION refuse_leak()")
        : QStringLiteral("CREATE TRIGGER refuse_leak BEFORE INSERT ON labours WHEN NEW.notes LIKE 'leak-%' "
                         "BEGIN SELECT RAISE(ABORT, 'refused row'); END");
    QString error;
    // The trigger refuses a row whose notes begin with "leak-". On PostgreSQL its message includes
    // the whole new row, so the error the server receives holds the name, notes and passport
    // number. SQLite's RAISE gives a fixed text here, which is why the log is searched for
    // "refused row" as well.
    QVERIFY2(execOnDatabase(server, trigger, &error), qPrintable(error));
    QJsonObject secret = worker("Hidden");
    // The prefix sets off the trigger; the part "s3cr3t" also stands in the passport number, so
    // one search covers both fields.
    secret.insert("notes", "leak-s3cr3t-value");
    secret.insert("passport_no", "PP-s3cr3t-passport");
    // The trigger is the cause, not the input, so the answer is 500 and not 400.
    QCOMPARE(server.postJson("api/labours", secret, company.dataId).status, 500);
    // The server goes on serving.
    QCOMPARE(server.postJson("api/labours", worker("Visible"), company.dataId).status, 200);

    const QByteArray log = server.output();
    // Shows that the failure was logged at all; without this, a log with nothing in it would pass
    // the searches below.
    QVERIFY(log.contains("storage failure on POST /api/labours"));
    // Besides the row's values this covers the text of the database error, the SQL statement, and
    // the e-mail and password used at registration.
    const QByteArrayList hidden{"s3cr3t", "Hidden", "refused row", "INSERT", company.email.toUtf8(), company.password.toUtf8()};
    for (const QByteArray &value : hidden)
        QVERIFY2(!log.contains(value), value.constData());
    for (const QByteArray &line : log.split('\n')) {
        // Had the line feed been written raw, the rest of the path would start a line of its own:
        // with the made-up time for the first path, with "forged-line" for the one holding a
        // carriage return and line feed.
        QVERIFY2(!line.startsWith("forged-line") && !line.startsWith("2026-01-01T00:00:00.000Z forged"), line.constData());
        // Splitting at the line feed leaves other characters inside the lines. A carriage return,
        // an escape or a Unicode line separator could still make a terminal or viewer show a false
        // line.
        QVERIFY2(!line.contains('\r') && !line.contains('\x1b') && !line.contains("\xe2\x80\xa8"), line.constData());
    }
    // White space (line breaks too) is percent-encoded in a logged path, other
    // control characters escaped.
    QVERIFY2(log.contains("GET /api/x%0A2026-01-01T00:00:00.000Z%20forged-line 404"), log.constData());
    // The searches above would also pass if the requests were not logged, so these lines demand
    // the path in its encoded form. The escapes come out in upper case although the request used
    // lower case.
    QVERIFY2(log.contains("GET /api/x%0D%0Aforged-line 404"), log.constData());
    // The doubled backslash is C++ spelling; the log itself holds one backslash before x{0}.
    QVERIFY2(log.contains("GET /api/x\\x{0}forged-line 404"), log.constData());
}

// The class with Q_OBJECT stands in this source file, so the moc output is included after it;
// without that the program would not link.
CREWMARK_TEST_GUILESS_MAIN(ServerIntegrityTest)
#include "tst_server_integrity.moc"
