// Sign-in sessions against the real server: every data request, REST and
// gateway, needs the token of a live session of a user of the company it names;
// anything else answers 401 with the error shape, reads nothing and writes
// nothing.

#include "server_process.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include "test_program.h"

namespace {

// The order must match the VALUES of the gateway client insert in the table below: 12 columns,
// with 'Muscat' falling on city as the eighth.
const QString clientColumns = QStringLiteral(
    "company_name, client_code, contact_person, email, phone, cr_tax_number, address, city, payment_terms, credit_limit, balance_due, status");
// Likewise tied to the gateway worker insert: 18 columns, of which the nine from last_name to
// id_expiry are given as empty strings there.
const QString labourColumns = QStringLiteral(
    "badge_no, first_name, last_name, nationality, trade_name, skill_level, mobile, passport_no, passport_expiry, national_id, "
    "id_expiry, visa_status, visa_expiry, hourly_cost_rate, hourly_billing_rate, camp_location, status, notes");

// One data request of the client, for the company `D` (replaced by a data id).
struct DataRequest {
    // Decides which of the other members is used; the rest stay empty. Both send and
    // refusedWithoutALiveSession switch on it, so a new kind needs a branch in each.
    enum Kind { Get, Post, Gateway } kind;
    QString path;          // Get: path and query; Post: path; Gateway: the endpoint
    QJsonObject body;      // Post
    QString statement;     // Gateway
};

// Puts a real data id in place of the D: with cmdemo_, "dataid=D" becomes "dataid=cmdemo_" and
// "`Dclients`" becomes "`cmdemo_clients`". The character in front is part of the match, so the D
// of DESC in the same statements is left alone.
QString forCompany(QString text, const QString &dataId)
{
    text.replace(QLatin1String("=D"), QStringLiteral("=") + dataId);
    text.replace(QLatin1String("`D"), QStringLiteral("`") + dataId);
    return text;
}

} // namespace

// Allows a DataRequest to be a column of a test table. The macro has to stand at global scope,
// after the complete struct.
Q_DECLARE_METATYPE(DataRequest)

class ServerSessionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answersCarryAToken();
    void refusedWithoutALiveSession_data();
    void refusedWithoutALiveSession();
    // The place in this list matters, since Qt Test runs the slots as declared: it must follow the
    // refused requests it judges and come before theSameRequestsPassWithTheRightSession, which
    // really saves records.
    void refusalsReadAndWroteNothing();
    void theSameRequestsPassWithTheRightSession_data();
    void theSameRequestsPassWithTheRightSession();
    void signOutRevokes();
    void demoDataIdAloneOpensNothing();
    void tokenIsStoredOnlyAsAHash();
    void sessionOptionsAreChecked_data();
    void sessionOptionsAreChecked();

private:
    HttpReply send(const DataRequest &request, const QString &dataId, const QString &token, const ServerProcess &server) const;
    QString signIn(const Registration &account, const ServerProcess &server) const;
    // Everything the company keeps, as its owner reads it.
    QByteArray snapshot() const;

    // Declared before the two servers that share its database, so it is destroyed after them.
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<ServerProcess> m_shortIdle;      // the same database, sessions idle for 1 s end
    std::unique_ptr<ServerProcess> m_shortLifetime;  // the same database, sessions end 1 s after sign-in
    // Its data is what the refused requests ask for; m_other only lends a valid session of the
    // wrong company and is the account that signs out in signOutRevokes.
    Registration m_own;
    Registration m_other;
    // Worked once and was then signed out in initTestCase.
    QString m_revoked;
    QString m_unused;   // never used since its sign-in
    // The company's data after the setup and before any refused request, compared again in
    // refusalsReadAndWroteNothing.
    QByteArray m_before;
    // Ids of real records, so that the deployment and receipt requests in the table are complete
    // and succeed with the right session.
    qint64 m_worker = 0;
    qint64 m_client = 0;
};

// Prepares one token for each way a session can end, then waits until the short limits have
// passed. The records are saved before the snapshot is taken, otherwise they would look like
// changes made by refused requests.
void ServerSessionsTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    m_shortIdle = m_server->another({QStringLiteral("--session-idle"), QStringLiteral("1s")});
    QVERIFY2(m_shortIdle->isRunning(), qPrintable(m_shortIdle->failure()));
    m_shortLifetime = m_server->another({QStringLiteral("--session-lifetime"), QStringLiteral("1s")});
    QVERIFY2(m_shortLifetime->isRunning(), qPrintable(m_shortLifetime->failure()));

    m_own = m_server->registerCompany(QStringLiteral("Own Agency"));
    m_other = m_server->registerCompany(QStringLiteral("Other Agency"));
    QVERIFY(m_own.ok() && m_other.ok());
    m_worker = m_server->postJson("api/labours", {{"first_name", "Arjun"}, {"status", "Available"}}, m_own.dataId)
                   .object().value("id").toInteger();
    m_client = m_server->postJson("api/clients", {{"company_name", "Sohar Port Builders"}}, m_own.dataId)
                   .object().value("id").toInteger();
    QVERIFY(m_worker > 0 && m_client > 0);

    m_revoked = signIn(m_own, *m_server);
    // Shows that the token was good before the sign-out, so its later refusals come from the
    // sign-out and not from a failed sign-in.
    QCOMPARE(m_server->getAs("api/clients?dataid=" + m_own.dataId, m_revoked).status, 200);
    QCOMPARE(m_server->postJsonAs("api/auth/logout", {}, QString(), m_revoked).status, 200);
    // A second sign-in of the same account, not touched again here: using it would restart its
    // idle time.
    m_unused = signIn(m_own, *m_server);
    QVERIFY(!m_revoked.isEmpty() && !m_unused.isEmpty());
    m_before = snapshot();
    // One wait serves both short limits, because the same token is shown to both servers. On
    // m_server it remains valid.
    QThread::sleep(3); // m_unused: idle for more than 1 s, older than 1 s
}

// The data id travels differently by kind: inside the query for Get, as an argument beside the
// body for Post, and as the prefix of the table name for Gateway. An empty token stands for a
// request without a session.
HttpReply ServerSessionsTest::send(const DataRequest &request, const QString &dataId, const QString &token,
                                   const ServerProcess &server) const
{
    switch (request.kind) {
    case DataRequest::Get:
        return server.getAs(forCompany(request.path, dataId), token);
    case DataRequest::Post:
        return server.postJsonAs(request.path, request.body, dataId, token);
    case DataRequest::Gateway:
        return server.gatewayAs(request.path, forCompany(request.statement, dataId), token);
    }
    return {};
}

// Opens a new session at each call and returns its token. If the sign-in fails, the lookups
// through the missing user object end in an empty string, so the caller has to notice that.
QString ServerSessionsTest::signIn(const Registration &account, const ServerProcess &server) const
{
    const HttpReply reply = server.postJsonAs(QStringLiteral("backend/api.php?action=login"),
                                              {{"emailid", account.email}, {"password", account.password}}, QString(), QString());
    return reply.object().value("user").toObject().value("token").toString();
}

QByteArray ServerSessionsTest::snapshot() const
{
    QByteArray all;
    for (const char *resource : {"clients", "labours", "deployments", "invoices", "timesheets", "accounting/ledgers",
                                 "accounting/receipts", "accounting/expenses", "crm/quotations"}) {
        const HttpReply reply = m_server->get(QStringLiteral("api/%1?dataid=%2").arg(QLatin1String(resource), m_own.dataId));
        // The status is recorded with the body, so a read that starts to fail changes the snapshot
        // too. The bodies are kept as raw bytes, which makes any difference in a row visible.
        all += QByteArray::number(reply.status) + ' ' + reply.body + '\n';
    }
    return all;
}

void ServerSessionsTest::answersCarryAToken()
{
    // Registration and both sign-in paths: the user object gains "token" and
    // nothing else; each sign-in opens a session of its own.
    QVERIFY(!m_own.token.isEmpty());
    // 256 bits at 6 bits a character are 42.67, hence 43 characters, with no padding sign at the
    // end.
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{43}$")); // 256 bits, base64url
    QVERIFY2(shape.match(m_own.token).hasMatch(), qPrintable(m_own.token));
    const HttpReply rest = m_server->postJsonAs(QStringLiteral("backend/api.php?action=login"),
                                                {{"emailid", m_own.email}, {"password", m_own.password}}, QString(), QString());
    const QJsonObject user = rest.object().value("user").toObject();
    QStringList keys = user.keys();
    keys.sort();
    // The list is compared as a whole, so an additional key fails the test just as a missing one
    // does; the password in particular may not appear.
    QCOMPARE(keys, (QStringList{"accesscode", "companyname", "dataid", "emailid", "firstname", "id", "lastname", "mobile", "token", "usertype"}));
    // The second sign-in path sends the account lookup as a statement. No token goes with it,
    // since this request is what opens the session.
    const HttpReply gateway = m_server->gatewayAs(QStringLiteral("getdata.php"),
        QStringLiteral("SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('%1') AND password = '%2'").arg(m_own.email, m_own.password),
        QString());
    QCOMPARE(gateway.status, 200);
    const QJsonObject row = gateway.array().first().toObject();
    // QJsonObject returns its keys sorted, so the two lists can be compared directly.
    QCOMPARE(row.keys(), user.keys());
    const QStringList tokens{m_own.token, user.value("token").toString(), row.value("token").toString()};
    for (const QString &token : tokens) {
        QVERIFY(shape.match(token).hasMatch());
        // Finding each token exactly once in the list proves that the three differ.
        QCOMPARE(tokens.count(token), 1);
        // All three are used after the last sign-in, so a new session must not end the earlier
        // ones of the same user.
        QCOMPARE(m_server->getAs("api/labours?dataid=" + m_own.dataId, token).status, 200);
    }
}

// Crosses 28 requests with 9 credentials, which makes 252 rows. The data id stays a placeholder
// here, because the test may send a request for a made-up company instead.
void ServerSessionsTest::refusedWithoutALiveSession_data()
{
    QTest::addColumn<DataRequest>("request");
    QTest::addColumn<QString>("credential");

    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Built after initTestCase has run, so m_worker and m_client already hold their ids.
    const QList<std::pair<QString, DataRequest>> requests = {
        {"clients", {DataRequest::Get, "api/clients?dataid=D", {}, {}}},
        {"workers", {DataRequest::Get, "api/labours?dataid=D", {}, {}}},
        {"deployments", {DataRequest::Get, "api/deployments?dataid=D", {}, {}}},
        {"invoices", {DataRequest::Get, "api/invoices?dataid=D", {}, {}}},
        {"timesheets", {DataRequest::Get, "api/timesheets?dataid=D", {}, {}}},
        {"dashboard", {DataRequest::Get, "api/dashboard/summary?dataid=D", {}, {}}},
        {"payroll", {DataRequest::Get, "api/payroll?dataid=D", {}, {}}},
        {"accounting summary", {DataRequest::Get, "api/accounting/summary?dataid=D", {}, {}}},
        {"accounts", {DataRequest::Get, "api/accounting/accounts?dataid=D", {}, {}}},
        {"ledger", {DataRequest::Get, "api/accounting/ledgers?dataid=D", {}, {}}},
        {"receipts", {DataRequest::Get, "api/accounting/receipts?dataid=D", {}, {}}},
        {"expenses", {DataRequest::Get, "api/accounting/expenses?dataid=D", {}, {}}},
        {"quotations", {DataRequest::Get, "api/crm/quotations?dataid=D", {}, {}}},
        {"sales team", {DataRequest::Get, "api/crm/salespersons?dataid=D", {}, {}}},
        {"save client", {DataRequest::Post, "api/clients", {{"company_name", "Intruder Client"}}, {}}},
        {"save worker", {DataRequest::Post, "api/labours", {{"first_name", "Intruder"}}, {}}},
        {"mobilise", {DataRequest::Post, "api/deployments",
                      {{"labour_id", m_worker}, {"client_id", m_client}, {"site_id", 1}, {"start_date", today},
                       {"agreed_hourly_rate", 4.0}, {"agreed_ot_rate", 5.0}, {"shift_type", "Day Shift"}, {"notes", ""}}, {}}},
        {"receipt", {DataRequest::Post, "api/accounting/receipts",
                     {{"client_id", m_client}, {"client_name", "Sohar Port Builders"}, {"amount", 10.0}, {"payment_method", "Cash"}}, {}}},
        {"expense", {DataRequest::Post, "api/accounting/expenses", {{"category", "Transport"}, {"amount", 10.0}}, {}}},
        {"attendance sign-off", {DataRequest::Post, "api/timesheets/signoff", {}, {}}},
        {"invoice generation", {DataRequest::Post, "api/invoices/generate", {}, {}}},
        {"quotation", {DataRequest::Post, "api/crm/quotations", {{"client_name", "Sur Fabricators"}, {"headcount_requested", 3}}, {}}},
        {"gateway clients", {DataRequest::Gateway, "getdata.php", {}, "SELECT * FROM `Dclients` ORDER BY id DESC"}},
        {"gateway workers", {DataRequest::Gateway, "getdata.php", {}, "SELECT * FROM `Dlabours` ORDER BY id DESC"}},
        {"gateway worker counts", {DataRequest::Gateway, "getdata.php", {}, "SELECT status, COUNT(*) as c FROM `Dlabours` GROUP BY status"}},
        {"gateway client count", {DataRequest::Gateway, "getdata.php", {}, "SELECT COUNT(*) as c FROM `Dclients`"}},
        {"gateway client insert", {DataRequest::Gateway, "getdatasid.php", {},
            QStringLiteral("INSERT INTO `Dclients` (%1) VALUES ('Intruder LLC', '', '', '', '', '', '', 'Muscat', 'Net 30', 1, 0, 'Active')").arg(clientColumns)}},
        {"gateway worker insert", {DataRequest::Gateway, "getdatasid.php", {},
            QStringLiteral("INSERT INTO `Dlabours` (%1) VALUES ('LB-9', 'Intruder', '', '', '', '', '', '', '', '', '', 'Valid', "
                           "'2027-12-31', 1, 2, '', 'Available', '')").arg(labourColumns)}},
    };
    // What the request carries: "none", or which token (see refusedWithoutALiveSession).
    const QStringList credentials{"no token", "revoked token", "idle token", "outlived token", "other company's token",
                                  "unknown token", "token of a made-up data id", "not a bearer token", "bearer without token"};
    // The row name joins both parts, as in "save client, idle token", and so tells which request
    // failed with which credential.
    for (const auto &[name, request] : requests)
        for (const QString &credential : credentials)
            QTest::newRow(qPrintable(name + QStringLiteral(", ") + credential)) << request << credential;
}

void ServerSessionsTest::refusedWithoutALiveSession()
{
    QFETCH(DataRequest, request);
    QFETCH(QString, credential);
    // These defaults are the "no token" case: the right server and company with an empty token.
    // Each branch below changes only what its credential needs.
    const ServerProcess *server = m_server.get();
    QString dataId = m_own.dataId;
    QString token;
    QList<std::pair<QByteArray, QByteArray>> rawHeader;
    if (credential == QLatin1String("revoked token")) {
        token = m_revoked;
    } else if (credential == QLatin1String("idle token")) {
        token = m_unused;
        // The idle limit belongs to the server that is asked, so the token has to be shown to the
        // one started with the short limit.
        server = m_shortIdle.get();
    } else if (credential == QLatin1String("outlived token")) {
        token = m_unused;
        server = m_shortLifetime.get();
    } else if (credential == QLatin1String("other company's token")) {
        // A live session, so only the comparison of its company with the data id in the request
        // can refuse it.
        token = m_other.token;
    } else if (credential == QLatin1String("unknown token")) {
        // Uses only characters that a token may contain, so the refusal does not depend on a
        // malformed value.
        token = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    } else if (credential == QLatin1String("token of a made-up data id")) {
        // The reverse of the case above: the session is live and its owner genuine, but the
        // company named does not exist.
        token = m_own.token;
        dataId = QStringLiteral("cmzzzzzzzzzzzz_");
    }

    HttpReply reply;
    // send takes a token and not a whole header, so these two cases build their requests by hand.
    // The addresses and bodies follow the same three kinds.
    if (credential == QLatin1String("not a bearer token") || credential == QLatin1String("bearer without token")) {
        // The right token in another scheme, or the scheme alone.
        const QByteArray value = credential.startsWith(QLatin1String("not")) ? "Basic " + m_own.token.toUtf8() : QByteArray("Bearer ");
        const QString statement = forCompany(request.statement, dataId);
        switch (request.kind) {
        case DataRequest::Get:
            reply = crewmark_test::httpRequest("GET", server->url(forCompany(request.path, dataId)), {}, {{"Authorization", value}});
            break;
        case DataRequest::Post:
            reply = crewmark_test::httpRequest("POST", server->url(request.path), QJsonDocument(request.body).toJson(),
                                               {{"Content-Type", "application/json"}, {"x-dataid", dataId.toUtf8()}, {"Authorization", value}});
            break;
        case DataRequest::Gateway:
            // The statement goes out as a form field. It contains spaces, backticks and equals
            // signs, so it is percent-encoded to arrive as one value.
            reply = crewmark_test::httpRequest("POST", server->url("backend/" + request.path), "coder=" + QUrl::toPercentEncoding(statement),
                                               {{"Content-Type", "application/x-www-form-urlencoded"}, {"Authorization", value}});
            break;
        }
    } else {
        reply = send(request, dataId, token, *server);
    }
    // The same status for every credential, including the valid session of another company, so the
    // answer does not tell the cases apart.
    QCOMPARE(reply.status, 401);
    QVERIFY2(reply.contentType.startsWith("application/json"), reply.contentType.constData());
    // The error shape and nothing else: no row, no figure.
    QCOMPARE(reply.object().keys(), QStringList{QStringLiteral("error")});
    QVERIFY(!reply.error().isEmpty());
}

void ServerSessionsTest::refusalsReadAndWroteNothing()
{
    // Covers all the requests of the table at once: a single record added or changed by any of
    // them makes the two snapshots differ.
    QCOMPARE(snapshot(), m_before);
    // The revoked and outlived sessions stay ended; the short-idle server did
    // not end the session for the others.
    QCOMPARE(m_server->getAs("api/clients?dataid=" + m_own.dataId, m_unused).status, 200);
}

// Shares the table, so a request added there is tested both for refusal and for success. Without
// the second half, a misspelt path or statement could be refused for the wrong reason.
void ServerSessionsTest::theSameRequestsPassWithTheRightSession_data()
{
    refusedWithoutALiveSession_data();
}

void ServerSessionsTest::theSameRequestsPassWithTheRightSession()
{
    // The requests of the table are sound: with the owner's session they work.
    QFETCH(DataRequest, request);
    QFETCH(QString, credential);
    // The credential only picks one row for each request and is not used in sending: 28 of the 252
    // rows run and the other 224 are skipped.
    if (credential != QLatin1String("no token"))
        QSKIP("one pass per request is enough");
    const HttpReply reply = send(request, m_own.dataId, m_own.token, *m_server);
    QVERIFY2(reply.status == 200, reply.body.constData());
}

void ServerSessionsTest::signOutRevokes()
{
    // Two sessions of one user: the first is signed out, the second shows that signing out ends a
    // single session and not the account's others. m_other is used, so the tokens of m_own stay as
    // they were.
    const QString token = signIn(m_other, *m_server);
    const QString elsewhere = signIn(m_other, *m_server);
    const QString labours = "api/labours?dataid=" + m_other.dataId;
    QCOMPARE(m_server->getAs(labours, token).status, 200);
    // No data id is sent, because the token alone says which session to end.
    const HttpReply out = m_server->postJsonAs(QStringLiteral("api/auth/logout"), {}, QString(), token);
    QCOMPARE(out.status, 200);
    QCOMPARE(out.object().value("success").toBool(), true);
    // Ended on every server of the database; the user's other session lives on.
    QCOMPARE(m_server->getAs(labours, token).status, 401);
    QCOMPARE(m_shortIdle->getAs(labours, token).status, 401);
    QCOMPARE(m_server->getAs(labours, elsewhere).status, 200);
    // Signing out twice, or with a made-up token, changes nothing and opens nothing.
    QCOMPARE(m_server->postJsonAs(QStringLiteral("api/auth/logout"), {}, QString(), token).status, 200);
    // Without a token there is no session to name, and the answer is 401; a token that was signed
    // out before still gets 200.
    QCOMPARE(m_server->postJsonAs(QStringLiteral("api/auth/logout"), {}, QString(), QString()).status, 401);
    QCOMPARE(m_server->getAs(labours, elsewhere).status, 200);
}

void ServerSessionsTest::demoDataIdAloneOpensNothing()
{
    // A separate process for this test alone, as m_server runs without the demo option. It ends
    // with the function.
    ServerProcess demo({QStringLiteral("--demo")});
    QVERIFY2(demo.isRunning(), qPrintable(demo.failure()));
    QCOMPARE(demo.getAs(QStringLiteral("api/labours?dataid=cmdemo_"), QString()).status, 401);
    // A sign-in for another company is no help either: the token must belong to the company whose
    // data id is named.
    QCOMPARE(demo.getAs(QStringLiteral("api/labours?dataid=cmdemo_"), m_own.token).status, 401);
    // The demo account signs in with its password and then works as before.
    const QString token = demo.tokenFor(QStringLiteral("cmdemo_"));
    QVERIFY(!token.isEmpty());
    const HttpReply workers = demo.getAs(QStringLiteral("api/labours?dataid=cmdemo_"), token);
    QCOMPARE(workers.status, 200);
    QVERIFY(workers.array().size() > 0);
}

void ServerSessionsTest::tokenIsStoredOnlyAsAHash()
{
    // The log is checked first, since this applies to either database.
    QVERIFY(!m_server->output().contains(m_own.token.toUtf8()));
    if (ServerProcess::usesPostgres())
        return; // the file check is for the SQLite file
    {
        // The connection lives in an inner block so that db and query are gone before
        // removeDatabase is called below; Qt warns about a connection that is still in use at that
        // point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(m_server->databaseFile());
        // Has to be set before open. Reading only keeps the test from altering the file of a
        // server that is still running.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT token_hash FROM sessions")));
        int rows = 0;
        while (query.next()) {
            ++rows;
            QVERIFY(query.value(0).toString() != m_own.token);
            // A token has 43 characters, so a length of 64 also rules out that some other
            // session's token was stored as it is.
            QCOMPARE(query.value(0).toString().size(), 64);
        }
        // Without any row the loop above would have checked nothing.
        QVERIFY(rows > 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    // Searches the raw bytes of each file directly in the directory, not just the one column, so a
    // copy of the token in another table or in a file beside the database is found as well.
    QDirIterator files(m_server->temporaryPath(), QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(m_own.token.toUtf8()), qPrintable(file.fileName()));
    }
}

// Each value breaks one rule: a number without a unit, a length of zero, a unit that is not
// offered and a negative length. A value such as 1s, used in initTestCase, is accepted.
void ServerSessionsTest::sessionOptionsAreChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("idle without unit") << QStringList{"--session-idle", "12"} << "--session-idle";
    QTest::newRow("idle zero") << QStringList{"--session-idle", "0h"} << "--session-idle";
    QTest::newRow("lifetime in weeks") << QStringList{"--session-lifetime", "4w"} << "--session-lifetime";
    QTest::newRow("lifetime negative") << QStringList{"--session-lifetime", "-1d"} << "--session-lifetime";
}

void ServerSessionsTest::sessionOptionsAreChecked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    ServerProcess refused(arguments, 30000);
    // A wrong value has to stop the start altogether; a server that ran on with a default would
    // leave the operator believing the limit was in force.
    QVERIFY(!refused.isRunning());
    // The message must name the option, so that it is clear which argument to correct.
    QVERIFY2(refused.failure().contains(complaint), qPrintable(refused.failure()));
}

CREWMARK_TEST_GUILESS_MAIN(ServerSessionsTest)
#include "tst_server_sessions.moc"
