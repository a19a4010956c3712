// Hostile input through every write the server takes: injection texts, NUL,
// very long strings, wrong JSON kinds, deep nesting, bodies past the limit,
// unknown and foreign data ids, gateway tricks. Each row either is refused
// with its 4xx and changes nothing in either company, or is stored exactly as
// sent and touches no other company.

#include "server_process.h"

#include <QtTest>
#include "test_program.h"

namespace {

// Both snapshot() and the search for stored text walk these lists, so a change in a list that is
// not named here would go unnoticed by either check.
const QStringList kLists{"api/clients", "api/labours", "api/deployments", "api/invoices", "api/timesheets",
                         "api/accounting/ledgers", "api/accounting/receipts", "api/accounting/expenses",
                         "api/crm/quotations"};

// The brackets are balanced at every depth, so the body is well-formed JSON and cannot be refused
// for broken syntax. nested(2) gives {"first_name":"Deep","notes":[[]]}.
QByteArray nested(int depth)
{
    return QByteArray(R"({"first_name":"Deep","notes":)") + QByteArray(depth, '[') + QByteArray(depth, ']') + '}';
}

} // namespace

// One server and two companies serve all rows, and accepted rows leave their data behind. Each row
// therefore compares snapshots taken just before and after its own request, never against a fixed
// content.
class ServerHostileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileWritesAreRefusedOrStoredExactly_data();
    void hostileWritesAreRefusedOrStoredExactly();

private:
    // Every list of the company, as the server gives it.
    QByteArray snapshot(const Registration &company) const;
    // Paths under "backend/" go to the gateway with body as statement text. Other paths are posted
    // as JSON, with the data id in a header.
    HttpReply send(const QString &path, const QByteArray &body, const QString &dataId, const QString &token) const;

    std::unique_ptr<ServerProcess> m_server;
    // The company whose token every row sends, even when the row names another data id.
    Registration m_own;
    // Its lists must stay the same in every row. Its data id and first worker id fill the OTHER
    // placeholders.
    Registration m_other;
};

void ServerHostileTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    m_own = m_server->registerCompany(QStringLiteral("Own Agency"));
    m_other = m_server->registerCompany(QStringLiteral("Other Agency"));
    QVERIFY(m_own.ok() && m_other.ok());
    // Both companies start with a client and a worker. The other company's worker supplies the id
    // that the OTHERWORKER row needs.
    for (const Registration &company : {m_own, m_other}) {
        QCOMPARE(m_server->postJson("api/clients", {{"company_name", "Acme LLC"}}, company.dataId).status, 200);
        QCOMPARE(m_server->postJson("api/labours", {{"first_name", "Ravi"}, {"status", "Available"}}, company.dataId).status, 200);
    }
}

// Two snapshots can be compared as bytes because the lists come in the fixed order of kLists. The
// status is part of the text, so a list that begins to fail shows up as a change too.
QByteArray ServerHostileTest::snapshot(const Registration &company) const
{
    QByteArray all;
    for (const QString &list : kLists) {
        const HttpReply reply = m_server->getAs(list + QStringLiteral("?dataid=") + company.dataId, company.token);
        all += list.toUtf8() + ' ' + QByteArray::number(reply.status) + ' ' + reply.body + '\n';
    }
    return all;
}

HttpReply ServerHostileTest::send(const QString &path, const QByteArray &body, const QString &dataId, const QString &token) const
{
    crewmark_test::Headers headers{{"Content-Type", "application/json"}, {"x-dataid", dataId.toUtf8()}};
    if (!token.isEmpty())
        headers.append({"Authorization", "Bearer " + token.toUtf8()});
    // "backend/" has eight characters, so mid(8) leaves "getdatasid.php". dataId goes unused on
    // this branch: the statement names the company itself, through the data id in front of the
    // table name.
    if (path.startsWith(QLatin1String("backend/")))
        return m_server->gatewayAs(path.mid(8), QString::fromUtf8(body), token);
    return crewmark_test::httpRequest("POST", m_server->url(path), body, headers);
}

void ServerHostileTest::hostileWritesAreRefusedOrStoredExactly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");   // OWN and OTHER stand for the data ids
    QTest::addColumn<QString>("dataId");    // "own", "other", "unknown"
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stored");    // with 200: the text that must be stored exactly

    const QString quoteDrop = QStringLiteral("Robert'); DROP TABLE clients;--");
    // Once C++ has read the escapes, the text is O'Brien "The" \\Builder\' \" %s %n $1 ${x} `id`,
    // with two backslashes before Builder.
    const QString quotesAndSlashes = QStringLiteral("O'Brien \"The\" \\\\Builder\\' \\\" %s %n $1 ${x} `id`");
    const QString script = QStringLiteral("<script>alert(1)</script>");
    // Cut to 4000 characters it sits exactly on the cap. Whole, it is far smaller than the 2 MiB
    // body that gets 413 below, so its 400 is about the field and not the body size.
    const QString longText(400000, QLatin1Char('L'));
    // QJsonDocument escapes quotes and backslashes, so these bodies are well formed whatever the
    // text holds.
    auto json = [](const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); };

    // Texts that look like SQL or markup are data: stored as sent.
    QTest::newRow("client name with a quote and DROP") << "api/clients" << json({{"company_name", quoteDrop}}) << "own" << 200 << quoteDrop;
    QTest::newRow("worker name with quotes and backslashes") << "api/labours" << json({{"first_name", quotesAndSlashes}}) << "own" << 200 << quotesAndSlashes;
    QTest::newRow("worker notes with markup") << "api/labours" << json({{"first_name", "Web"}, {"notes", script}}) << "own" << 200 << script;
    QTest::newRow("expense description injection") << "api/accounting/expenses"
        << json({{"category", "Catering"}, {"amount", 1.5}, {"description", quoteDrop}}) << "own" << 200 << quoteDrop;
    QTest::newRow("quotation client with quotes") << "api/crm/quotations"
        << json({{"client_name", quotesAndSlashes}, {"offered_hourly_rate", 3}}) << "own" << 200 << quotesAndSlashes;
    QTest::newRow("notes at the length cap") << "api/labours" << json({{"first_name", "Long"}, {"notes", longText.left(4000)}}) << "own"
                                             << 200 << longText.left(4000);
    QTest::newRow("notes past the length cap") << "api/labours" << json({{"first_name", "Long"}, {"notes", longText}}) << "own" << 400 << "";
    QTest::newRow("gateway insert with quotes") << "backend/getdatasid.php"
        << QByteArray("INSERT INTO `OWNclients` (company_name, client_code, contact_person, email, phone, cr_tax_number, address, "
                      "city, payment_terms, credit_limit, balance_due, status) VALUES ('Al Ma\\'mari \\\\ \"Co\"', '', '', '', '', "
                      "'', '', '', '', 0, 0, 'Active')")
        << "own" << 200 << QStringLiteral("Al Ma'mari \\ \"Co\"");

    // Refused, and nothing changes. A session opens its own company only: for
    // any other data id it is no session at all (401).
    QTest::newRow("NUL in a worker name") << "api/labours" << QByteArray(R"({"first_name":"A\u0000B"})") << "own" << 400 << QString();
    QTest::newRow("NUL in a receipt reference") << "api/accounting/receipts"
        << QByteArray(R"({"client_name":"Acme LLC","amount":5,"reference_no":"R\u0000"})") << "own" << 400 << QString();
    QTest::newRow("name as a number") << "api/labours" << QByteArray(R"({"first_name":12})") << "own" << 400 << QString();
    QTest::newRow("name as an array") << "api/clients" << QByteArray(R"({"company_name":["a"]})") << "own" << 400 << QString();
    QTest::newRow("rate as an object") << "api/labours" << QByteArray(R"({"first_name":"A","hourly_cost_rate":{"x":1}})") << "own" << 400 << QString();
    QTest::newRow("rate as words") << "api/labours" << QByteArray(R"({"first_name":"A","hourly_billing_rate":"three"})") << "own" << 400 << QString();
    QTest::newRow("amount as true") << "api/accounting/expenses" << QByteArray(R"({"category":"Catering","amount":true})") << "own" << 400 << QString();
    QTest::newRow("id as text") << "api/labours" << QByteArray(R"({"id":"1 OR 1=1","first_name":"A"})") << "own" << 400 << QString();
    QTest::newRow("body is an array") << "api/labours" << QByteArray(R"([{"first_name":"A"}])") << "own" << 400 << QString();
    QTest::newRow("body is not JSON") << "api/labours" << QByteArray("first_name=A") << "own" << 400 << QString();
    QTest::newRow("truncated JSON") << "api/labours" << QByteArray(R"({"first_name":"A")") << "own" << 400 << QString();
    // About 200 KB, so this is refused for its content with 400 and not for its size with 413.
    QTest::newRow("deep nesting") << "api/labours" << nested(100000) << "own" << 400 << QString();
    QTest::newRow("body past the limit") << "api/labours"
        << QByteArray(R"({"first_name":"Big","notes":")") + QByteArray(2 * 1024 * 1024, 'x') + "\"}" << "own" << 413 << QString();
    QTest::newRow("another company's data id") << "api/labours" << QByteArray(R"({"first_name":"Intruder"})") << "other" << 401 << QString();
    QTest::newRow("unknown data id") << "api/labours" << QByteArray(R"({"first_name":"Nobody"})") << "unknown" << 401 << QString();
    // The id is put in without quotes, as a valid number. It exists, but in the other company, so
    // the answer is 404 as for a worker that is not there.
    QTest::newRow("another company's worker id") << "api/labours" << QByteArray(R"({"id":OTHERWORKER,"first_name":"Taken"})") << "own" << 404 << QString();
    QTest::newRow("gateway insert into another company") << "backend/getdatasid.php"
        << QByteArray("INSERT INTO `OTHERclients` (company_name, client_code, contact_person, email, phone, cr_tax_number, address, "
                      "city, payment_terms, credit_limit, balance_due, status) VALUES ('Intruder', '', '', '', '', '', '', '', '', "
                      "0, 0, 'Active')")
        << "own" << 401 << QString();
    // The first statement has the shape of the accepted insert above. The unchanged snapshot shows
    // that it does not run either when a second one follows it.
    QTest::newRow("gateway stacked statement") << "backend/getdatasid.php"
        << QByteArray("INSERT INTO `OWNclients` (company_name, client_code, contact_person, email, phone, cr_tax_number, address, "
                      "city, payment_terms, credit_limit, balance_due, status) VALUES ('X', '', '', '', '', '', '', '', '', 0, 0, "
                      "'Active'); DELETE FROM clients")
        << "own" << 400 << QString();
}

void ServerHostileTest::hostileWritesAreRefusedOrStoredExactly()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, dataId);
    QFETCH(int, status);
    QFETCH(QString, stored);

    const QJsonArray otherWorkers = m_server->get("api/labours?dataid=" + m_other.dataId).array();
    QVERIFY(!otherWorkers.isEmpty());
    // OTHERWORKER has to be replaced before OTHER, or its first five letters would turn into a
    // data id. The replacement works on the whole body, so row texts must not contain OWN or OTHER
    // in capitals.
    body.replace("OTHERWORKER", QByteArray::number(otherWorkers.first().toObject().value("id").toInteger()));
    body.replace("OWN", m_own.dataId.toUtf8());
    body.replace("OTHER", m_other.dataId.toUtf8());
    // Any value but "own" and "other" ends up as an id that this test registers for no company.
    const QString id = dataId == QLatin1String("own") ? m_own.dataId : dataId == QLatin1String("other") ? m_other.dataId
                                                                                                        : QStringLiteral("cmnobody00000_");

    const QByteArray ownBefore = snapshot(m_own);
    const QByteArray otherBefore = snapshot(m_other);
    const HttpReply reply = send(path, body, id, m_own.token);
    QVERIFY2(reply.status == status, qPrintable(QStringLiteral("%1: %2").arg(reply.status).arg(QString::fromUtf8(reply.body.left(300)))));
    // Checked for accepted rows as well: a write that succeeds must still leave the other company
    // alone.
    QCOMPARE(snapshot(m_other), otherBefore);
    if (status != 200) {
        QVERIFY2(!reply.error().isEmpty(), reply.body.left(300).constData());
        QCOMPARE(snapshot(m_own), ownBefore);
        return;
    }
    // Stored exactly: the text comes back, byte for byte, in the company's lists.
    const QByteArray after = snapshot(m_own);
    // The search below covers all lists, so the DROP text stored by the client row would also
    // satisfy the expense row. This check makes sure that the present row stored something.
    QVERIFY(after != ownBefore);
    bool found = false;
    for (const QString &list : kLists) {
        const QByteArray text = m_server->get(list + QStringLiteral("?dataid=") + m_own.dataId).body;
        // Comparing decoded values keeps JSON escaping out of the result. A reply that is not an
        // array adds no rows.
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        for (const QJsonValue &row : doc.array())
            for (const QJsonValue &value : row.toObject())
                found = found || value.toString() == stored;
    }
    QVERIFY2(found, "the text is not stored exactly as sent");
}

CREWMARK_TEST_GUILESS_MAIN(ServerHostileTest)
#include "tst_server_hostile.moc"
