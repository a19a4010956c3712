// The sign-in session on the client side, against a scripted server: the
// token comes from sign-in and registration, travels with every back-end
// request and with nothing else, a 401 ends the session once, and sign-out
// ends it on the server before clearing it here.

#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <QCoro/QCoroTask>

#include "api/api_service.h"
#include "net/datas.h"
#include "net/http_client.h"
#include "session/global.h"
#include "scriptable_http_server.h"
#include "test_program.h"

using Response = ScriptableHttpServer::Response;

namespace {

// The same token is written out inside kUser and again in the text that
// tokenOfTheWrongKindFailsTheSignIn() replaces. The three must change together: otherwise the
// comparison after sign-in fails, or the replacement finds nothing.
const QByteArray kToken = "tok_A-1234567890abcdefghijklmnopqrstuvwxyzAB";
const QByteArray kUser = R"({"id": 7, "emailid": "ops@agency.om", "firstname": "Sara", "lastname": "Nasser", "companyname": "Gulf Crew", "dataid": "cmabcdefghijkl_", "accesscode": "9911", "usertype": 1, "token": "tok_A-1234567890abcdefghijklmnopqrstuvwxyzAB"})";

// Sets the session values directly, without a sign-in request, so the server's request list stays
// empty and a test can count from its own first call.
void signedIn()
{
    global::userEmail = QStringLiteral("ops@agency.om");
    global::dataId = QStringLiteral("cmabcdefghijkl_");
    global::sessionToken = QString::fromLatin1(kToken);
}

} // namespace

// The session lives in the global namespace and outlasts a test, so init() and cleanup() reset it
// around each one. Qt Test calls both for every data row too, which gives each row a new server
// with nothing scripted and no requests recorded.
class TestSession : public QObject {
    Q_OBJECT

    ScriptableHttpServer *m_server = nullptr;

private slots:
    void initTestCase()
    {
        // Sends the standard paths to test locations, so that anything stored through them stays
        // away from the user's own files.
        QStandardPaths::setTestModeEnabled(true);
    }
    void init()
    {
        global::resetSessionToInitial();
        global::rememberMe = false;
        // The server has to listen before its address goes into global::serverUrl, where the calls
        // under test pick it up.
        m_server = new ScriptableHttpServer(this);
        QVERIFY(m_server->listen());
        global::serverUrl = m_server->baseUrl();
    }
    void cleanup()
    {
        delete m_server;
        m_server = nullptr;
        global::resetSessionToInitial();
    }

    void signInKeepsTheToken_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("how"); // 0 REST sign-in, 1 gateway sign-in, 2 registration
        // Just one address is scripted per row. In the gateway row api.php therefore answers 404,
        // and sign-in has to go on to getdata.php to find the user.
        QTest::newRow("REST sign-in") << QByteArray("/backend/api.php") << "{\"success\": true, \"user\": " + kUser + "}" << 0;
        QTest::newRow("gateway sign-in") << QByteArray("/backend/getdata.php") << "[" + kUser + "]" << 1;
        QTest::newRow("registration") << QByteArray("/api/auth/register") << "{\"success\": true, \"user\": " + kUser + "}" << 2;
    }
    void signInKeepsTheToken()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, reply);
        QFETCH(int, how);
        m_server->on(path, Response::json(reply));
        const QVariantMap result = how == 2
            ? QCoro::waitFor(ApiService::registerCompany("Gulf Crew", "ops@agency.om", "Sara", "Nasser", "9", "pw"))
            : QCoro::waitFor(ApiService::login("ops@agency.om", "pw"));
        QVERIFY2(result.value("success").toBool(), qPrintable(result.value("message").toString()));
        QCOMPARE(global::sessionToken, QString::fromLatin1(kToken));
        QCOMPARE(global::dataId, QStringLiteral("cmabcdefghijkl_"));
        // The sign-in itself went out without a token.
        for (const auto &request : m_server->requests())
            QCOMPARE(request.header("Authorization"), QByteArray());
    }

    void tokenOfTheWrongKindFailsTheSignIn()
    {
        QByteArray user = kUser;
        user.replace("\"token\": \"tok_A-1234567890abcdefghijklmnopqrstuvwxyzAB\"", "\"token\": 42");
        // The gateway's row is spoiled too: sign-in falls back to it when the REST user cannot be
        // read, and a good row there would sign the user in after all.
        m_server->on("/backend/api.php", Response::json("{\"success\": true, \"user\": " + user + "}"));
        m_server->on("/backend/getdata.php", Response::json("[" + user + "]"));
        const QVariantMap result = QCoro::waitFor(ApiService::login("ops@agency.om", "pw"));
        QCOMPARE(result.value("success"), QVariant(false));
        QVERIFY(global::sessionToken.isEmpty());
    }

    void everyBackEndRequestCarriesTheToken()
    {
        signedIn();
        // Nothing scripted: REST answers 404, so the loads and the dashboard
        // fall back to the gateway as well.
        QCoro::waitFor(ApiService::getLabours());
        QCoro::waitFor(ApiService::getDashboardSummary());
        QCoro::waitFor(ApiService::getJson("api/payroll"));
        QCoro::waitFor(ApiService::postJson("api/crm/quotations", OrderedJsonObject{{"client_name", "A"}}));
        QCoro::waitFor(ApiService::saveClient(Client()));
        QCoro::waitFor(datas::datasid("INSERT INTO `cmabcdefghijkl_clients` (a) VALUES ('b')"));
        // A set, because a fallback may send several requests to one path.
        QSet<QByteArray> paths;
        for (const auto &request : m_server->requests()) {
            QCOMPARE(request.header("Authorization"), "Bearer " + kToken);
            paths.insert(request.path);
        }
        // The loop above says nothing about a request that was not sent. This makes sure each
        // expected address was really reached, the fallback ones included.
        QVERIFY(paths.contains("/api/labours") && paths.contains("/backend/getdata.php") && paths.contains("/backend/getdatasid.php")
                && paths.contains("/api/dashboard/summary") && paths.contains("/api/payroll") && paths.contains("/api/crm/quotations")
                && paths.contains("/api/clients"));
        QCOMPARE(global::sessionToken, QString::fromLatin1(kToken)); // 404s end nothing
    }

    void tokenNeverGoesElsewhere()
    {
        signedIn();
        // A second server with the same path, api/labours, so the address alone tells it from the
        // back end. The token must be kept back on that ground.
        ScriptableHttpServer other;
        QVERIFY(other.listen());
        net::HttpRequest request;
        request.url = other.baseUrl() + QStringLiteral("api/labours");
        const net::HttpReply reply = QCoro::waitFor(net::send(request));
        QVERIFY(reply.replied);
        QCOMPARE(other.requests().size(), 1);
        QCOMPARE(other.requests().first().header("Authorization"), QByteArray());
        // Without a token, back-end requests carry no header at all.
        global::sessionToken.clear();
        QCoro::waitFor(ApiService::getJson("api/payroll"));
        // A count of one also shows that the earlier request did not reach the back end.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().header("Authorization"), QByteArray());
    }

    void refusalEndsTheSessionOnce()
    {
        signedIn();
        global::userPassword = QStringLiteral("remembered");
        // REST and gateway both answer 401, so one load can be refused twice; the signal must
        // still come once. The spy is connected before the call, or it would miss it.
        m_server->on("/api/labours", Response::json(R"({"error": "sign in first"})", 401));
        m_server->on("/backend/getdata.php", Response::json(R"({"error": "sign in first"})", 401));
        m_server->on("/api/payroll", Response::json(R"({"error": "sign in first"})", 401));
        QSignalSpy ended(&global::sessionNotifier, &SessionNotifier::ended);
        QCOMPARE(QCoro::waitFor(ApiService::getLabours()).value.size(), 0);
        QCOMPARE(ended.count(), 1);
        // The token and dataId go, while the e-mail and the remembered password stay. Sign-out
        // differs: it clears the e-mail too.
        QVERIFY(global::sessionToken.isEmpty());
        QVERIFY(global::dataId.isEmpty());
        // The login screen starts from these.
        QCOMPARE(global::userEmail, QStringLiteral("ops@agency.om"));
        QCOMPARE(global::userPassword, QStringLiteral("remembered"));
        // Later refusals end nothing more.
        const RestResult again = QCoro::waitFor(ApiService::getJson("api/payroll"));
        QCOMPARE(again.status, 401);
        QCOMPARE(ended.count(), 1);
    }

    void refusalOfAReplacedTokenEndsNothing()
    {
        // A request sent with the old token is answered 401 after a new
        // sign-in: the new session stays.
        signedIn();
        m_server->on("/api/payroll", Response::json(R"({"error": "sign in first"})", 401));
        QSignalSpy ended(&global::sessionNotifier, &SessionNotifier::ended);
        // A QCoro task starts when it is called and runs to its first wait, so the request is made
        // with the old token before the next line replaces it. The header check below confirms
        // that. The task is move-only, hence the std::move into waitFor(), which lets the 401
        // arrive.
        QCoro::Task<RestResult> late = ApiService::getJson("api/payroll");
        global::sessionToken = QStringLiteral("newer-token");
        QCOMPARE(QCoro::waitFor(std::move(late)).status, 401);
        QCOMPARE(m_server->requests().first().header("Authorization"), "Bearer " + kToken);
        // The 401 belongs to a token that is no longer the current one, so neither the signal nor
        // the clearing may happen.
        QCOMPARE(ended.count(), 0);
        QCOMPARE(global::sessionToken, QStringLiteral("newer-token"));
        QCOMPARE(global::dataId, QStringLiteral("cmabcdefghijkl_"));
    }

    void signOutEndsTheSessionOnTheServerFirst_data()
    {
        QTest::addColumn<bool>("serverAnswers");
        QTest::newRow("server answers") << true;
        QTest::newRow("server gone") << false;
    }
    void signOutEndsTheSessionOnTheServerFirst()
    {
        QFETCH(bool, serverAnswers);
        signedIn();
        m_server->on("/api/auth/logout", Response::json(R"({"success": true})"));
        if (!serverAnswers)
            global::serverUrl = QStringLiteral("http://127.0.0.1:1/");
        QCoro::waitFor(ApiService::logout());
        if (serverAnswers) {
            QCOMPARE(m_server->requests().size(), 1);
            const auto request = m_server->requests().first();
            QCOMPARE(request.method, QByteArray("POST"));
            // The token in the header shows the order: had the session been cleared first, the
            // request would have gone out without it.
            QCOMPARE(request.header("Authorization"), "Bearer " + kToken);
        }
        // Cleared here whatever the server said.
        QVERIFY(global::sessionToken.isEmpty());
        QVERIFY(global::dataId.isEmpty());
        QVERIFY(global::userEmail.isEmpty());
    }
};

// The moc output is included after the class because Q_OBJECT stands in this .cpp file.
CREWMARK_TEST_GUILESS_MAIN(TestSession)
#include "tst_api_session.moc"
