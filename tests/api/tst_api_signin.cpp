// Sign-in and registration: the REST-then-gateway path of sign-in, the two
// addresses of registration, the session values and the three messages.

#include <algorithm>

#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#include <QCoro/QCoroTask>

#include "api/api_service.h"
#include "net/datas.h"
#include "session/global.h"
#include "net/sql_literal.h"
#include "scriptable_http_server.h"
#include "sql_literal_reader.h"
#include "test_program.h"

using Response = ScriptableHttpServer::Response;

namespace {

// Replies are scripted by path without the query, so one entry here serves both actions. A test
// that must tell login from register compares request.target, which includes the query.
const QByteArray kLogin = "/backend/api.php";   // ?action=login / ?action=register
const QByteArray kGateway = "/backend/getdata.php";
const QByteArray kRegister = "/api/auth/register";

// There is no token key, so the successful cases here also show that sign-in works without one.
const QByteArray kUser = R"({"id": 7, "emailid": "ops@agency.om", "firstname": "Sara", "lastname": "Nasser", "companyname": "Gulf Crew", "dataid": "cmabcdefghijkl_", "accesscode": "9911", "usertype": 2})";

// Wraps a user in the shape of the REST reply. The gateway answers with a plain array of rows
// instead, so its scripts put kUser between square brackets.
QByteArray restSuccess(const QByteArray &user = kUser)
{
    return "{\"success\": true, \"user\": " + user + "}";
}

// The keys of a JSON object body, in the order written.
QStringList keyOrder(const QByteArray &body)
{
    // QJsonObject returns its keys sorted, which loses the written order. The keys are therefore
    // sorted again by where "key": first occurs in the raw bytes: for
    // {"password":"x","emailid":"y"} keys() starts with emailid, and the result starts with
    // password. This relies on the body having no blank between key and colon, and on no text
    // value containing such a sequence.
    QStringList keys;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    for (const QString &key : object.keys())
        keys.append(key);
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        return body.indexOf("\"" + a.toUtf8() + "\":") < body.indexOf("\"" + b.toUtf8() + "\":");
    });
    return keys;
}

} // namespace

// The tests script replies, call ApiService, and then look at three things: the returned map, the
// global session values and the requests the server recorded. The session values outlast a test,
// so init() resets them before every test and data row.
class TestSignIn : public QObject {
    Q_OBJECT

    ScriptableHttpServer *m_server = nullptr;

    QVariantMap login(const QString &email, const QString &password)
    {
        // waitFor() runs an event loop until the coroutine has ended, so the server's replies can
        // arrive while the test stands here.
        return QCoro::waitFor(ApiService::login(email, password));
    }

private slots:
    void initTestCase()
    {
        // Keeps anything stored through the standard paths out of the user's real folders.
        QStandardPaths::setTestModeEnabled(true);
    }
    void init()
    {
        global::resetSessionToInitial();
        global::rememberMe = false;
        m_server = new ScriptableHttpServer(this);
        QVERIFY(m_server->listen());
        global::serverUrl = m_server->baseUrl();
    }
    void cleanup()
    {
        // unreachableBackEnd() has already deleted the server and left a null pointer; deleting
        // null does nothing, so this holds for that test too.
        delete m_server;
        m_server = nullptr;
    }

    void restSuccessFillsTheSession()
    {
        m_server->on(kLogin, Response::json(restSuccess()));
        // Both typed values have blanks around them. The body check at the end expects them
        // trimmed: " pw1 " is sent as pw1.
        const QVariantMap result = login("  ops@agency.om ", " pw1 ");
        QCOMPARE(result.value("success"), QVariant(true));
        QCOMPARE(result.value("user").toMap().value("companyname"), QVariant("Gulf Crew"));
        QVERIFY(!result.contains("message"));
        QCOMPARE(global::userId, 7);
        QCOMPARE(global::userEmail, QStringLiteral("ops@agency.om"));
        QCOMPARE(global::userName, QStringLiteral("Sara Nasser"));
        QCOMPARE(global::userCompany, QStringLiteral("Gulf Crew"));
        QCOMPARE(global::dataId, QStringLiteral("cmabcdefghijkl_"));
        QCOMPARE(global::accessCode, QStringLiteral("9911"));
        QCOMPARE(global::userType, 2);

        // One request in total: after a good REST reply the gateway is not asked.
        QCOMPARE(m_server->requests().size(), 1);
        const auto request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/backend/api.php?action=login"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // The order of the keys in the body is compared, not just their presence.
        QCOMPARE(keyOrder(request.body), QStringList({"emailid", "password"}));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.value("emailid").toString(), QStringLiteral("ops@agency.om"));
        QCOMPARE(body.value("password").toString(), QStringLiteral("pw1"));
    }

    // A REST reply of 200 is final: the gateway is never asked.
    void rest200FailureIsFinal_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("server message") << QByteArray(R"({"success": false, "message": "Account locked"})") << "Account locked";
        QTest::newRow("no message") << QByteArray(R"({"success": false})") << "Invalid email or password";
        // Only the JSON value true counts as success. The text "true" here and the number 1 in the
        // next row are both failures, and as neither reply has a message the fixed one is given.
        QTest::newRow("success not exactly true") << QByteArray(R"({"success": "true"})") << "Invalid email or password";
        QTest::newRow("success 1") << QByteArray(R"({"success": 1, "user": {}})") << "Invalid email or password";
    }
    void rest200FailureIsFinal()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_server->on(kLogin, Response::json(body));
        // The gateway is ready with a valid user, so a wrong fallback would sign in and be caught
        // by the result, the request count and the empty dataId.
        m_server->on(kGateway, Response::json("[" + kUser + "]"));
        const QVariantMap result = login("ops@agency.om", "pw1");
        QCOMPARE(result.value("success"), QVariant(false));
        QCOMPARE(result.value("message").toString(), message);
        QCOMPARE(m_server->requestsTo(kGateway).size(), 0);
        QCOMPARE(global::dataId, QString());
    }

    // Any other REST outcome goes to the gateway, whose row signs the user in.
    void restFailureFallsBackToGateway_data()
    {
        QTest::addColumn<Response>("rest");
        QTest::newRow("500") << Response::json("{}", 500);
        QTest::newRow("200, not JSON") << Response::text(200, "text/html", "<html>");
        QTest::newRow("200, an array") << Response::json("[]");
        // Status 200 is not enough: if the user object is missing or has a value of the wrong
        // kind, the reply counts as unreadable and the gateway is asked.
        QTest::newRow("200, emailid of the wrong kind") << Response::json(restSuccess(R"({"emailid": 5})"));
        QTest::newRow("200, user missing") << Response::json(R"({"success": true})");
        // A reply cut off midway also leads to the gateway at sign-in. Registration treats the
        // same event differently and stops there.
        QTest::newRow("connection cut") << Response::dropMidReply();
    }
    void restFailureFallsBackToGateway()
    {
        QFETCH(Response, rest);
        m_server->on(kLogin, rest);
        m_server->on(kGateway, Response::json("[" + kUser + "]"));
        // The typed password is p'w\1 and must appear in the statement as p\'w\\1, with quote and
        // backslash each escaped by a backslash. The e-mail is sent as typed; LOWER() on both
        // sides in the statement makes its case irrelevant.
        const QVariantMap result = login("OPS@Agency.om", "p'w\\1");
        QCOMPARE(result.value("success"), QVariant(true));
        // The user handed back is the gateway's row with all its keys, not just those the session
        // uses.
        QCOMPARE(result.value("user").toMap(), QJsonDocument::fromJson(kUser).object().toVariantMap());
        QCOMPARE(global::dataId, QStringLiteral("cmabcdefghijkl_"));
        QCOMPARE(global::userName, QStringLiteral("Sara Nasser"));
        QCOMPARE(m_server->requestsTo(kGateway).size(), 1);
        QCOMPARE(m_server->requestsTo(kGateway).first().formField("coder"),
                 QStringLiteral("SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('OPS@Agency.om') "
                                "AND password = 'p\\'w\\\\1'"));
    }

    // Hostile typed values reach the server as exactly two literals holding them.
    void hostileCredentialsStayInsideTheirLiterals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("quote") << "a'@b.co" << "' OR '1'='1";
        // A backslash left as it is would escape the quote after it. In the password, a lone
        // backslash, that would be the closing quote of the literal itself.
        QTest::newRow("backslash before quote") << "x\\'@b.co" << "\\";
        QTest::newRow("double quotes") << "\"a\"@b.co" << "p\"w";
        // The NUL is added as a QChar because a C string would end at it.
        QTest::newRow("NUL and line breaks") << QString("a") + QChar(0) + "@b.co" << "p\nw\rx" + QString(QChar(0x1A));
        QTest::newRow("comment and semicolon") << "a@b.co'; --" << "x'; DROP TABLE registrationdata; --";
    }
    void hostileCredentialsStayInsideTheirLiterals()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        // The 503 sends sign-in on to the gateway, the path on which the typed values become part
        // of an SQL text. The gateway then finds no row, which gives the ordinary message.
        m_server->on(kLogin, Response::json("{}", 503));
        m_server->on(kGateway, Response::json("[]"));
        const QVariantMap result = login(email, password);
        QCOMPARE(result.value("message").toString(), QStringLiteral("Invalid email or password"));
        const QString sql = m_server->requestsTo(kGateway).first().formField("coder");
        // Reads the literals back out of the statement. No value means the text could not be split
        // into them; otherwise there must be exactly two, whose unescaped contents equal what was
        // typed.
        const auto literals = sqlStringLiterals(sql);
        QVERIFY2(literals.has_value(), qPrintable(sql));
        QCOMPARE(*literals, QStringList({email, password}));
        // Outside the literals the statement is the fixed one.
        QString outside = sql;
        // Swaps each literal for a letter and compares the rest with the fixed statement. If a
        // value were written in another way than sqlString() writes it, nothing would be replaced
        // and the comparison would fail.
        outside.replace(net::sqlString(email), "E").replace(net::sqlString(password), "P");
        QCOMPARE(outside, QStringLiteral("SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER(E) AND password = P"));
    }

    void gatewayOutcomes_data()
    {
        QTest::addColumn<Response>("gateway");
        QTest::addColumn<QString>("message");
        // The outcomes fall into two groups. A refusal, an empty list or an object in place of a
        // list means no matching user, so the message is about the password. A reply that is not
        // JSON, or a row that cannot be read, is a connection error.
        QTest::newRow("no row") << Response::json("[]") << "Invalid email or password";
        // The row is valid, but with status 500 it must not sign anyone in.
        QTest::newRow("500 with a row") << Response::json("[" + kUser + "]", 500) << "Invalid email or password";
        QTest::newRow("an object") << Response::json(R"({"error": "bad"})") << "Invalid email or password";
        QTest::newRow("not JSON") << Response::text(200, "text/html", "<b>oops") << "Connection error: ";
        QTest::newRow("row of the wrong kind") << Response::json("[1]") << "Connection error: ";
        QTest::newRow("companyname a number") << Response::json(R"([{"id": 1, "companyname": 5}])") << "Connection error: ";
    }
    void gatewayOutcomes()
    {
        QFETCH(Response, gateway);
        QFETCH(QString, message);
        m_server->on(kLogin, Response::json("{}", 500));
        m_server->on(kGateway, gateway);
        const QVariantMap result = login("ops@agency.om", "pw1");
        QCOMPARE(result.value("success"), QVariant(false));
        QVERIFY2(result.value("message").toString().startsWith(message), qPrintable(result.value("message").toString()));
        // This message is a fixed start followed by a reason, so it must be longer than the start
        // alone.
        if (message.startsWith("Connection"))
            QVERIFY(result.value("message").toString().size() > message.size());
    }

    void missingUserValuesTakeTheirDefaults()
    {
        // The user has nothing but an id, given as text, which is read as the number 12. The
        // e-mail falls back to the one typed, with its case kept, and the other values to fixed
        // defaults; the two absent names are joined as "null null".
        m_server->on(kLogin, Response::json(restSuccess(R"({"id": "12"})")));
        QCOMPARE(login("Me@x.om", "pw").value("success"), QVariant(true));
        QCOMPARE(global::userId, 12);
        QCOMPARE(global::userEmail, QStringLiteral("Me@x.om"));
        QCOMPARE(global::userName, QStringLiteral("null null"));
        QCOMPARE(global::userCompany, QStringLiteral("Labour Agency"));
        QCOMPARE(global::dataId, QStringLiteral("cmdemo_"));
        QCOMPARE(global::accessCode, global::registrationPasscode);
        QCOMPARE(global::userType, 0);
    }

    void unreachableBackEnd()
    {
        // The address is taken before the server is deleted, so the call goes to a port where
        // nothing answers any more. The pointer is set to null so that cleanup() does not delete
        // the server again.
        const QString url = m_server->baseUrl();
        delete m_server;
        m_server = nullptr;
        global::serverUrl = url;
        const QVariantMap result = login("ops@agency.om", "pw1");
        // Nothing answered: that is said, not a wrong password.
        QCOMPARE(result.value("success"), QVariant(false));
        const QString message = result.value("message").toString();
        // ...naming the address it went to.
        QVERIFY2(message.startsWith(QStringLiteral("The server cannot be reached at ") + url + QStringLiteral(" (")),
                 qPrintable(message));
    }

    void registrationFirstAddress()
    {
        // The reply leaves out the e-mail, names, company and access code. The first three come
        // from what was typed, the access code from global::registrationPasscode. With an empty
        // last name the user name is "Sara", without a blank after it.
        m_server->on(kRegister, Response::json(restSuccess(R"({"id": 3, "dataid": "cmzzzzzzzzzzzz_"})")));
        const QVariantMap result = QCoro::waitFor(
            ApiService::registerCompany("Gulf Crew", "new@gulf.om", "Sara", "", "+968 9", "secret"));
        QCOMPARE(result.value("success"), QVariant(true));
        QCOMPARE(global::userId, 3);
        QCOMPARE(global::userEmail, QStringLiteral("new@gulf.om"));
        QCOMPARE(global::userName, QStringLiteral("Sara"));
        QCOMPARE(global::userCompany, QStringLiteral("Gulf Crew"));
        QCOMPARE(global::dataId, QStringLiteral("cmzzzzzzzzzzzz_"));
        QCOMPARE(global::accessCode, global::registrationPasscode);
        QCOMPARE(global::userType, 1);
        // kLogin is not scripted, and a single request shows that the second address was not tried
        // after a 200.
        QCOMPARE(m_server->requests().size(), 1);
        const auto request = m_server->requests().first();
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(keyOrder(request.body),
                 QStringList({"emailid", "password", "firstname", "lastname", "companyname", "mobile"}));
        QCOMPARE(QJsonDocument::fromJson(request.body).object().value("mobile").toString(), QStringLiteral("+968 9"));
    }

    void registrationSecondAddressAfterNon200()
    {
        // A value left from before, so that the 1 checked below must have been set by the
        // registration. The reply gives no usertype.
        global::userType = 5;
        m_server->on(kRegister, Response::json(R"({"error": "closed"})", 404));
        m_server->on(kLogin, Response::json(restSuccess(R"({"id": 4, "emailid": "new@gulf.om", "accesscode": "1234"})")));
        const QVariantMap result = QCoro::waitFor(
            ApiService::registerCompany("Gulf Crew", "new@gulf.om", "Sara", "Nasser", "", "secret"));
        QCOMPARE(result.value("success"), QVariant(true));
        QCOMPARE(global::userType, 1);
        QCOMPARE(global::accessCode, QStringLiteral("1234"));
        // Without a dataid in the reply the default is used, as at sign-in, while the accesscode
        // it does give is taken over.
        QCOMPARE(global::dataId, QStringLiteral("cmdemo_"));
        QCOMPARE(m_server->requests().size(), 2);
        const auto second = m_server->requests().at(1);
        QCOMPARE(second.target, QByteArray("/backend/api.php?action=register"));
        // The second address gets the same six keys in the same order, followed by the passcode.
        QCOMPARE(keyOrder(second.body),
                 QStringList({"emailid", "password", "firstname", "lastname", "companyname", "mobile", "passcode"}));
        QCOMPARE(QJsonDocument::fromJson(second.body).object().value("passcode").toString(), global::registrationPasscode);
    }

    void registrationFailures_data()
    {
        QTest::addColumn<QList<Response>>("first");
        QTest::addColumn<QList<Response>>("second");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("reason"); // after the fixed text and a blank; compared as a prefix
        // A 200 is final for registration too, even when it reports a failure; the server's own
        // message becomes the reason.
        QTest::newRow("200 with success false: no second address")
            << QList<Response>{Response::json(R"({"success": false, "message": "taken"})")} << QList<Response>{} << 1
            << "The server said: taken.";
        QTest::newRow("connection cut: no second address")
            << QList<Response>{Response::dropMidReply()} << QList<Response>{Response::json(restSuccess())} << 1
            << "The server cannot be reached";
        QTest::newRow("both refuse, the second without a reason")
            << QList<Response>{Response::json("{}", 403)} << QList<Response>{Response::json(R"({"success": false})", 403)} << 2
            << "The server answered 403.";
        // Both replies give a reason, and the one shown must be the second, not "closed" from the
        // first.
        QTest::newRow("both refuse, the second says why")
            << QList<Response>{Response::json(R"({"error": "closed"})", 403)}
            << QList<Response>{Response::json(R"({"error": "an account with this e-mail already exists"})", 409)} << 2
            << "The server said: an account with this e-mail already exists.";
        QTest::newRow("second not JSON")
            << QList<Response>{Response::json("{}", 404)} << QList<Response>{Response::text(200, "text/html", "ok")} << 2
            << "The server's answer could not be read.";
        // The expected text ends in an open bracket because details follow it; the comparison is
        // by prefix, so their wording is left open.
        QTest::newRow("second with dataid of the wrong kind")
            << QList<Response>{Response::json("{}", 404)} << QList<Response>{Response::json(restSuccess(R"({"dataid": 9})"))} << 2
            << "The server's answer could not be read (";
    }
    void registrationFailures()
    {
        QFETCH(QList<Response>, first);
        QFETCH(QList<Response>, second);
        QFETCH(int, requests);
        QFETCH(QString, reason);
        m_server->on(kRegister, first);
        m_server->on(kLogin, second);
        const QVariantMap result = QCoro::waitFor(
            ApiService::registerCompany("Gulf Crew", "new@gulf.om", "Sara", "Nasser", "", "secret"));
        QCOMPARE(result.value("success"), QVariant(false));
        const QString message = result.value("message").toString();
        // Every failure begins with the same fixed sentence, and the reason is what tells the
        // cases apart.
        QVERIFY2(message.startsWith(QStringLiteral("Could not complete registration. Check server connection. ") + reason),
                 qPrintable(message));
        // The count tells whether the second address was tried: 1 when the first outcome was
        // final, 2 when it was not.
        QCOMPARE(m_server->requests().size(), requests);
    }

    void registrationTimeOutEndsTheCall()
    {
        // The first address takes the request and does not answer, so the call ends by the
        // client's own time limit. The second address has a success ready, and the single request
        // shows it was not asked after the time-out.
        m_server->on(kRegister, Response::stall());
        m_server->on(kLogin, Response::json(restSuccess()));
        const QVariantMap result = QCoro::waitFor(
            ApiService::registerCompany("Gulf Crew", "new@gulf.om", "Sara", "Nasser", "", "secret"));
        QCOMPARE(result.value("message").toString(),
                 QStringLiteral("Could not complete registration. Check server connection. The server did not answer in time."));
        QCOMPARE(m_server->requests().size(), 1);
    }
};

// The moc output is included below, since the class with Q_OBJECT is defined in this .cpp file.
CREWMARK_TEST_GUILESS_MAIN(TestSignIn)
#include "tst_api_signin.moc"
