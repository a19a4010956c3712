// The SQL gateway against the real server: the statements the client sends are
// answered; every other text is refused with 400 and changes nothing.

#include "server_process.h"

#include <QtTest>
#include "test_program.h"

namespace {

const QString clientColumns = QStringLiteral(
    "company_name, client_code, contact_person, email, phone, cr_tax_number, address, city, payment_terms, credit_limit, balance_due, status");
const QString labourColumns = QStringLiteral(
    "badge_no, first_name, last_name, nationality, trade_name, skill_level, mobile, passport_no, passport_expiry, national_id, "
    "id_expiry, visa_status, visa_expiry, hourly_cost_rate, hourly_billing_rate, camp_location, status, notes");

QString clientInsert(const QString &values)
{
    return QStringLiteral("INSERT INTO `D%1clients` (%2) VALUES (%3)").arg(QString(), clientColumns, values);
}

const QString clientValues = QStringLiteral("'Gulf Rigging LLC', '', 'Ali', 'a@b.c', '+968', 'CR-9', 'Ruwi', 'Muscat', 'Net 30', 15000, 0, 'Active'");

} // namespace

class ServerGatewayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void selectsAnswerRows();
    void countsAnswerRows();
    void signInChecksTheHash();
    void insertsAnswerTheNewId();
    void hostileTextIsRefused_data();
    void hostileTextIsRefused();
    void refusalSaysWhy_data();
    void refusalSaysWhy();
    void undecodableFormIsRefused();

private:
    QString withCompany(QString statement) const { return statement.replace(QLatin1String("`D"), QStringLiteral("`") + m_company.dataId); }
    int count(const char *resource) const
    {
        return int(m_server->get(QStringLiteral("api/%1?dataid=%2").arg(QLatin1String(resource), m_company.dataId)).array().size());
    }

    std::unique_ptr<ServerProcess> m_server;
    Registration m_company;
};

void ServerGatewayTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    m_company = m_server->registerCompany(QStringLiteral("Gateway Agency"), QStringLiteral("obrien@gateway.test"), QStringLiteral("pa'ss\\word"));
    QVERIFY(m_company.ok());
    for (const char *name : {"First Client", "Second Client"})
        QCOMPARE(m_server->postJson("api/clients", {{"company_name", name}}, m_company.dataId).status, 200);
    for (const auto &w : {std::pair{"Asif", "Deployed"}, {"Bilal", "Deployed"}, {"Chandra", "Available"}})
        QCOMPARE(m_server->postJson("api/labours", {{"first_name", w.first}, {"status", w.second}}, m_company.dataId).status, 200);
}

void ServerGatewayTest::selectsAnswerRows()
{
    const QJsonArray clients = m_server->gateway("getdata.php", withCompany("SELECT * FROM `Dclients` ORDER BY id DESC")).array();
    QCOMPARE(clients.size(), 2);
    QCOMPARE(clients[0].toObject().value("company_name").toString(), QStringLiteral("Second Client"));
    QVERIFY(clients[0].toObject().value("id").toInteger() > clients[1].toObject().value("id").toInteger());
    QCOMPARE(clients[0].toObject().keys(), m_server->get("api/clients?dataid=" + m_company.dataId).array()[0].toObject().keys());

    // Keywords in any case, white space as it comes.
    const HttpReply lower = m_server->gateway("getdata.php", withCompany("  select *\n from `Dlabours`\torder by `id` desc  "));
    QCOMPARE(lower.status, 200);
    QCOMPARE(lower.array().size(), 3);
    QCOMPARE(lower.array()[0].toObject().value("first_name").toString(), QStringLiteral("Chandra"));
}

void ServerGatewayTest::countsAnswerRows()
{
    QJsonArray byStatus = m_server->gateway("getdata.php", withCompany("SELECT status, COUNT(*) as c FROM `Dlabours` GROUP BY status")).array();
    QMap<QString, int> counts;
    for (const QJsonValue &row : byStatus)
        counts[row.toObject().value("status").toString()] = row.toObject().value("c").toInt();
    QCOMPARE(counts, (QMap<QString, int>{{"Available", 1}, {"Deployed", 2}}));
    const QJsonArray clients = m_server->gateway("getdata.php", withCompany("SELECT COUNT(*) as c FROM `Dclients`")).array();
    QCOMPARE(clients, (QJsonArray{QJsonObject{{"c", 2}}}));
}

void ServerGatewayTest::signInChecksTheHash()
{
    const auto signIn = [&](const QString &emailLiteral, const QString &passwordLiteral) {
        return m_server->gateway("getdata.php", QStringLiteral("SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('%1') AND password = '%2'")
                                                    .arg(emailLiteral, passwordLiteral));
    };
    // Typed values arrive as escaped literals; the e-mail's case does not matter.
    const HttpReply ok = signIn(QStringLiteral("OBrien@Gateway.test"), QStringLiteral("pa\\'ss\\\\word"));
    QCOMPARE(ok.status, 200);
    QCOMPARE(ok.array().size(), 1);
    const QJsonObject user = ok.array().first().toObject();
    QCOMPARE(user.value("dataid").toString(), m_company.dataId);
    QCOMPARE(user.value("emailid").toString(), QStringLiteral("obrien@gateway.test"));
    QVERIFY(!user.contains("password"));
    QVERIFY(!ok.body.contains("argon2"));
    // A doubled quote is the same literal.
    QCOMPARE(signIn(QStringLiteral("obrien@gateway.test"), QStringLiteral("pa''ss\\\\word")).array().size(), 1);
    const HttpReply wrong = signIn(QStringLiteral("o\\'brien@gateway.test"), QStringLiteral("pa\\'ss"));
    QCOMPARE(wrong.status, 200);
    QCOMPARE(wrong.array().size(), 0);
}

void ServerGatewayTest::insertsAnswerTheNewId()
{
    const int before = count("clients");
    const HttpReply client = m_server->gateway("getdatasid.php",
        withCompany(clientInsert("'Al Ma\\'mari \\\"Steel\\\" \\\\ Co\\nLLC', '', 'Saif', 's@m.om', '+968 1', 'CR-1', 'Sohar', 'Sohar', 'Net 45', 20000.5, 0, 'Active'")));
    QCOMPARE(client.status, 200);
    const qint64 id = client.body.trimmed().toLongLong();
    QVERIFY2(id > 0, client.body.constData());
    QCOMPARE(count("clients"), before + 1);
    QJsonObject stored;
    for (const QJsonValue &row : m_server->get("api/clients?dataid=" + m_company.dataId).array())
        if (row.toObject().value("id").toInteger() == id)
            stored = row.toObject();
    QCOMPARE(stored.value("company_name").toString(), QStringLiteral("Al Ma'mari \"Steel\" \\ Co\nLLC"));
    QCOMPARE(stored.value("credit_limit").toDouble(), 20000.5);
    QCOMPARE(stored.value("payment_terms").toString(), QStringLiteral("Net 45"));

    const QString worker = QStringLiteral("INSERT INTO `D%1labours` (%2) VALUES ('LB-1004', 'Nabil', 'Qadri', 'Pakistan', "
                                          "'Mason / Plasterer', 'Skilled', '', '', '', '', '', 'Valid', '2027-12-31', 1.7, 3.5, "
                                          "'Camp Al-Mabeela', 'Available', '')").arg(QString(), labourColumns);
    const HttpReply labour = m_server->gateway("getdatasid.php", withCompany(worker));
    QCOMPARE(labour.status, 200);
    QVERIFY2(labour.body.trimmed().toLongLong() > 0, labour.body.constData());
    QCOMPARE(count("labours"), 4);
    // A long text still fits: the body limit is 1 MiB, not the form parser's
    // 8 KiB (4,000 characters, the notes' cap, of two UTF-8 bytes each, make a
    // form of 24 KB).
    const QString notes(4000, QChar(0x00e9));
    QString longWorker = worker;
    longWorker.replace(QStringLiteral("'Available', '')"), QStringLiteral("'Available', '%1')").arg(notes));
    longWorker.replace(QStringLiteral("'LB-1004'"), QStringLiteral("'LB-1005'"));   // a badge of its own
    QCOMPARE(m_server->gateway("getdatasid.php", withCompany(longWorker)).status, 200);
    QCOMPARE(m_server->get("api/labours?dataid=" + m_company.dataId).array().last().toObject().value("notes").toString(), notes);
    // A worker with bank details: the two columns follow notes.
    QString banked = worker;
    banked.replace(QStringLiteral("notes) VALUES"), QStringLiteral("notes, bank_code, bank_account) VALUES"))
        .replace(QStringLiteral("'Available', '')"), QStringLiteral("'Available', '', 'BMUSOMRX', 'OM810270000003100007919')"))
        .replace(QStringLiteral("'LB-1004'"), QStringLiteral("'LB-1006'"));
    QCOMPARE(m_server->gateway("getdatasid.php", withCompany(banked)).status, 200);
    const QJsonObject bankedRow = m_server->get("api/labours?dataid=" + m_company.dataId).array().last().toObject();
    QCOMPARE(bankedRow.value("bank_code").toString(), QStringLiteral("BMUSOMRX"));
    QCOMPARE(bankedRow.value("bank_account").toString(), QStringLiteral("OM810270000003100007919"));
    // Only both or neither.
    QString half = worker;
    half.replace(QStringLiteral("notes) VALUES"), QStringLiteral("notes, bank_code) VALUES"))
        .replace(QStringLiteral("'Available', '')"), QStringLiteral("'Available', '', 'BMUSOMRX')"));
    QCOMPARE(m_server->gateway("getdatasid.php", withCompany(half)).status, 400);
    // Numbers as the client may write them: exponent, negative.
    QCOMPARE(m_server->gateway("getdatasid.php", withCompany(clientInsert(
                                   "'Exp Co', '', '', '', '', '', '', 'Muscat', 'Net 30', 1e+06, -12.5, 'Active'"))).status, 200);
}

void ServerGatewayTest::hostileTextIsRefused_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("statement");
    const QString signIn = QStringLiteral("SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('o\\'brien@gateway.test') AND password = ");
    QTest::newRow("stacked drop") << "getdata.php" << "SELECT * FROM `Dclients` ORDER BY id DESC; DROP TABLE clients";
    QTest::newRow("stacked after insert") << "getdatasid.php" << clientInsert(clientValues) + "; DELETE FROM clients";
    QTest::newRow("trailing separator") << "getdata.php" << "SELECT * FROM `Dclients` ORDER BY id DESC;";
    QTest::newRow("union with users") << "getdata.php" << "SELECT * FROM `Dclients` UNION SELECT * FROM users ORDER BY id DESC";
    QTest::newRow("line comment") << "getdata.php" << "SELECT * FROM `Dclients` ORDER BY id DESC -- tail";
    QTest::newRow("block comment") << "getdata.php" << "SELECT * FROM `Dclients` /* x */ ORDER BY id DESC";
    QTest::newRow("hash comment") << "getdata.php" << "SELECT * FROM `Dclients` ORDER BY id DESC #";
    QTest::newRow("another table of the company") << "getdata.php" << "SELECT * FROM `Dinvoices` ORDER BY id DESC";
    QTest::newRow("another company's table") << "getdata.php" << "SELECT * FROM `cmzzzzzzzzzzzz_clients` ORDER BY id DESC";
    QTest::newRow("bare table name") << "getdata.php" << "SELECT * FROM clients ORDER BY id DESC";
    QTest::newRow("quoted name hiding a union") << "getdata.php" << "SELECT * FROM `D`` UNION SELECT * FROM users --labours` ORDER BY id DESC";
    QTest::newRow("dump of registrationdata") << "getdata.php" << "SELECT * FROM registrationdata";
    QTest::newRow("registrationdata with OR") << "getdata.php" << "SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('x') OR '1'='1'";
    QTest::newRow("sign-in with OR after password") << "getdata.php" << signIn + "'' OR ''=''";
    QTest::newRow("sign-in password as number") << "getdata.php" << signIn + "0";
    QTest::newRow("sign-in double-quoted password") << "getdata.php" << signIn + "\"x\"";
    QTest::newRow("broken escape at literal end") << "getdata.php" << signIn + "'abc\\'";
    QTest::newRow("unterminated literal") << "getdata.php" << "SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('x";
    QTest::newRow("unterminated quoted name") << "getdata.php" << "SELECT * FROM `Dclients ORDER BY id DESC";
    QTest::newRow("where clause added") << "getdata.php" << "SELECT * FROM `Dclients` WHERE 1=1 ORDER BY id DESC";
    QTest::newRow("order by another column") << "getdata.php" << "SELECT * FROM `Dclients` ORDER BY company_name DESC";
    QTest::newRow("count of another table") << "getdata.php" << "SELECT COUNT(*) as c FROM `Dinvoices`";
    QTest::newRow("delete") << "getdata.php" << "DELETE FROM `Dclients`";
    QTest::newRow("update") << "getdatasid.php" << "UPDATE `Dlabours` SET status = 'Deployed'";
    QTest::newRow("drop") << "getdatasid.php" << "DROP TABLE `Dclients`";
    QTest::newRow("insert missing a column") << "getdatasid.php"
        << QStringLiteral("INSERT INTO `Dclients` (company_name, city) VALUES ('A', 'Muscat')");
    QTest::newRow("insert with an id column") << "getdatasid.php"
        << QStringLiteral("INSERT INTO `Dclients` (id, %1) VALUES (1, %2)").arg(clientColumns, clientValues);
    QTest::newRow("insert with a subquery") << "getdatasid.php"
        << clientInsert("(SELECT password_hash FROM users), '', '', '', '', '', '', 'Muscat', 'Net 30', 0, 0, 'Active'");
    QTest::newRow("insert with arithmetic") << "getdatasid.php"
        << clientInsert("'A', '', '', '', '', '', '', 'Muscat', 'Net 30', 1+1, 0, 'Active'");
    QTest::newRow("insert with text for a number") << "getdatasid.php"
        << clientInsert("'A', '', '', '', '', '', '', 'Muscat', 'Net 30', '15000', 0, 'Active'");
    QTest::newRow("insert with a number for a text") << "getdatasid.php"
        << clientInsert("42, '', '', '', '', '', '', 'Muscat', 'Net 30', 15000, 0, 'Active'");
    QTest::newRow("insert with two rows") << "getdatasid.php" << clientInsert(clientValues) + ", (" + clientValues + ")";
    QTest::newRow("insert into registrationdata") << "getdatasid.php"
        << "INSERT INTO registrationdata (emailid, password) VALUES ('x@y.z', 'p')";
    QTest::newRow("insert with blank company name") << "getdatasid.php"
        << clientInsert("'  ', '', '', '', '', '', '', 'Muscat', 'Net 30', 15000, 0, 'Active'");
    QTest::newRow("insert sent to getdata") << "getdata.php" << clientInsert(clientValues);
    QTest::newRow("select sent to getdatasid") << "getdatasid.php" << "SELECT * FROM `Dclients` ORDER BY id DESC";
    QTest::newRow("empty text") << "getdata.php" << "";
    QTest::newRow("sleep function") << "getdata.php" << "SELECT SLEEP(5)";
}

void ServerGatewayTest::hostileTextIsRefused()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, statement);
    const int clients = count("clients");
    const int labours = count("labours");
    const QJsonArray before = m_server->get("api/labours?dataid=" + m_company.dataId).array();

    const HttpReply reply = m_server->gatewayAs(endpoint, withCompany(statement), m_company.token);
    // Refused as a statement of no accepted shape (400), or as naming a table
    // that the session's company does not own (401).
    QVERIFY2(reply.status == 400 || reply.status == 401, qPrintable(QString::number(reply.status)));
    QVERIFY2(!reply.error().isEmpty(), reply.body.constData());
    QVERIFY(!reply.body.contains("argon2"));

    QCOMPARE(count("clients"), clients);
    QCOMPARE(count("labours"), labours);
    QCOMPARE(m_server->get("api/labours?dataid=" + m_company.dataId).array(), before);
    QCOMPARE(m_server->postJson("backend/api.php?action=login", {{"emailid", m_company.email}, {"password", m_company.password}})
                 .object().value("success").toBool(), true);
}

// The reason reaches the client word for word, from the tokenizer and from
// the allow-list alike.
void ServerGatewayTest::refusalSaysWhy_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("comment") << "SELECT * FROM `Dclients` -- all"
                             << QByteArray(R"({"error":"statement refused: comments are not accepted"})");
    QTest::newRow("two statements") << "SELECT * FROM `Dclients`; SELECT * FROM `Dlabours`"
                                    << QByteArray(R"({"error":"statement refused: only one statement is accepted"})");
    QTest::newRow("no accepted shape") << "DELETE FROM `Dclients`"
                                       << QByteArray(R"({"error":"statement refused: not one of the statements this gateway runs"})");
}

void ServerGatewayTest::refusalSaysWhy()
{
    QFETCH(QString, statement);
    QFETCH(QByteArray, body);
    const HttpReply reply = m_server->gatewayAs("getdata.php", withCompany(statement), m_company.token);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.body, body);
}

void ServerGatewayTest::undecodableFormIsRefused()
{
    const HttpReply badBytes = crewmark_test::httpRequest("POST", m_server->url("backend/getdata.php"), "coder=%FF%FE%FD",
                                                          {{"Content-Type", "application/x-www-form-urlencoded"}});
    QCOMPARE(badBytes.status, 400);
    QVERIFY(badBytes.error().contains("UTF-8"));
    const HttpReply noField = crewmark_test::httpRequest("POST", m_server->url("backend/getdata.php"), "sql=SELECT%201",
                                                         {{"Content-Type", "application/x-www-form-urlencoded"}});
    QCOMPARE(noField.status, 400);
    QVERIFY(noField.error().contains("coder"));
}

CREWMARK_TEST_GUILESS_MAIN(ServerGatewayTest)
#include "tst_server_gateway.moc"
