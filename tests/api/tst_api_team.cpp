// The team calls against a scripted server (what is sent, how refusals and
// unreadable replies come back) and the change record's text.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <QCoro/QCoroTask>

#include <functional>

#include "api/api_service.h"
#include "models/change_record.h"
#include "scriptable_http_server.h"
#include "session/global.h"
#include "test_program.h"

using Response = ScriptableHttpServer::Response;
using Save = std::function<ApiFailure()>;
// addColumn<Save>() accepts only a type known to Qt's meta-object system, and QFETCH reads the
// column back by that type, so this declaration has to stand before the test class uses it.
Q_DECLARE_METATYPE(Save)

class TestTeamCalls : public QObject {
    Q_OBJECT

    ScriptableHttpServer *m_server = nullptr;

private slots:
    void initTestCase()
    {
        // Moves the writable standard locations to test folders for the whole process, so that
        // settings kept there by the session code do not mix with those of the real user.
        QStandardPaths::setTestModeEnabled(true);
    }
    void init()
    {
        // QtTest calls this before each data row, so a row starts with an empty request log and a
        // clean session. The reset has to come before the assignments below, since it would wipe
        // them.
        global::resetSessionToInitial();
        m_server = new ScriptableHttpServer(this);
        QVERIFY(m_server->listen());
        global::serverUrl = m_server->baseUrl();
        // These values come back in the checks: the company id as the x-dataid header and the
        // dataid query item, the token after "Bearer " in Authorization.
        global::dataId = QStringLiteral("cmk2p9x7q4m1z8_");
        global::userEmail = QStringLiteral("owner@agency.om");
        global::sessionToken = QStringLiteral("owner-token");
    }
    void cleanup()
    {
        // Deleted here although it has a parent: the parent is the test object, which outlives all
        // rows, so the servers would otherwise pile up until the end of the run.
        delete m_server;
        m_server = nullptr;
        global::resetSessionToInitial();
    }

    // Each save: its address and body, the company, the session and an
    // Idempotency-Key of its own; a refusal comes back with the server's words.
    void saves_data()
    {
        // The body column is compared byte for byte, so it fixes compact JSON with the keys in
        // alphabetical order, the order in which QJsonObject keeps them.
        QTest::addColumn<Save>("save");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("add manager")
            << Save([] {
                   // Blanks around each argument must be gone from the body, those around the
                   // password included: " pass-2026 " is sent as "pass-2026". The usertype 2 is
                   // added by the call itself. This call returns a result with a failure inside,
                   // while the other rows return the failure directly.
                   return QCoro::waitFor(ApiService::addManager(" Mona ", "Al-Rashdi ", " mona@agency.om ", " pass-2026 ")).failure;
               })
            << QByteArray("/api/users")
            << QByteArray(R"({"emailid":"mona@agency.om","firstname":"Mona","lastname":"Al-Rashdi","password":"pass-2026","usertype":2})")
            << 409 << QStringLiteral("an account with this e-mail already exists");
        // The flag picks the address and is not part of the body: false goes to /disable, true in
        // the next row to /enable, both with the id alone.
        QTest::newRow("disable") << Save([] { return QCoro::waitFor(ApiService::setUserActive(7, false)); })
                                 << QByteArray("/api/users/disable") << QByteArray(R"({"id":7})") << 409
                                 << QStringLiteral("the company's last active owner cannot be disabled");
        QTest::newRow("enable") << Save([] { return QCoro::waitFor(ApiService::setUserActive(7, true)); })
                                << QByteArray("/api/users/enable") << QByteArray(R"({"id":7})") << 403
                                << QStringLiteral("only the company's owner may do this");
        QTest::newRow("reset password")
            << Save([] { return QCoro::waitFor(ApiService::resetUserPassword(7, "new-pass-1 ")); })
            << QByteArray("/api/users/password") << QByteArray(R"({"id":7,"password":"new-pass-1"})") << 404
            << QStringLiteral("user 7 not found");
        // Both passwords lose their outer blanks, the current one as well: " old-pass-1" is sent
        // without its leading blank.
        QTest::newRow("own password")
            << Save([] { return QCoro::waitFor(ApiService::changeOwnPassword(" old-pass-1", "new-pass-1")); })
            << QByteArray("/api/auth/password") << QByteArray(R"({"current":"old-pass-1","password":"new-pass-1"})")
            << 403 << QStringLiteral("the current password is not right");
    }
    void saves()
    {
        QFETCH(Save, save);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, refusal);
        QFETCH(QString, reason);
        const QByteArray error = QJsonDocument(QJsonObject{{"error", reason}}).toJson(QJsonDocument::Compact);
        // The replies are handed out in order, so the first save is accepted and the second, with
        // the same arguments, gets the refusal of the row.
        m_server->on(path, {Response::json(R"({"success": true, "id": 7})"), Response::json(error, refusal)});

        QVERIFY(!save().failed());
        const ApiFailure refused = save();
        // HttpStatus means that the server did answer; the detail must be the text under "error"
        // in its body, not a wording of the client's own.
        QCOMPARE(refused.kind, ApiFailure::Kind::HttpStatus);
        QCOMPARE(refused.status, refusal);
        QCOMPARE(refused.detail, reason);

        const auto sent = m_server->requestsTo(path);
        QCOMPARE(sent.size(), 2);
        // The accepted and the refused attempt must look the same to the server, apart from the
        // key compared below.
        for (const auto &request : sent) {
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.body, body);
            QCOMPARE(request.header("x-dataid"), QByteArray("cmk2p9x7q4m1z8_"));
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer owner-token"));
            QCOMPARE(request.header("Idempotency-Key").size(), 36);
        }
        // Two saves with equal contents are still two requests. With a shared key, a server that
        // honours it could answer the second as a repeat of the first.
        QVERIFY(sent.first().header("Idempotency-Key") != sent.last().header("Idempotency-Key"));
        QCOMPARE(m_server->requests().size(), 2);   // nothing else was tried
    }

    void changePages_data()
    {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<QByteArray>("query");
        // A before of 0 stands for no bound and leaves the item out of the query; 42 is appended
        // as "before=42". The limit of 50 comes from the call in changePages().
        QTest::newRow("newest") << qint64(0) << QByteArray("dataid=cmk2p9x7q4m1z8_&limit=50");
        QTest::newRow("older") << qint64(42) << QByteArray("dataid=cmk2p9x7q4m1z8_&limit=50&before=42");
    }
    void changePages()
    {
        QFETCH(qint64, before);
        QFETCH(QByteArray, query);
        // Both rows get this same reply, as only the query differs between them.
        m_server->on("/api/changes", Response::json(R"([{"id": 41, "at": "2026-12-18T09:00:00.000Z", "user_id": 2, "user_name": "Mona Al-Rashdi", "user_email": "mona@agency.om", "action": "update", "record_type": "worker", "record_id": 25, "fields": [{"field": "status", "old": "Available", "new": "Deployed"}], "address": ""}])"));
        const ApiResult<QList<ChangeRecord>> page = QCoro::waitFor(ApiService::getChanges(before, 50));
        QVERIFY(page.ok());
        QCOMPARE(m_server->requests().first().query, query);
        QCOMPARE(page.value.size(), 1);
        QCOMPARE(page.value.first().id, 41);
        // The name wins over the e-mail address, which the reply holds too. The record text joins
        // the capitalised type and the id: "worker" and 25 give "Worker #25".
        QCOMPARE(page.value.first().who(), QStringLiteral("Mona Al-Rashdi"));
        QCOMPARE(page.value.first().record(), QStringLiteral("Worker #25"));
        QCOMPARE(page.value.first().changes(), QStringLiteral("status: Available \u2192 Deployed"));
    }

    // A list read gives all its records or none.
    void unreadableTeam_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The kind travels as an int, so that the enumeration needs no metatype declaration of its
        // own.
        QTest::addColumn<int>("kind");
        QTest::newRow("an object") << QByteArray("{\"id\": 1}") << 200 << int(ApiFailure::Kind::BadReply);
        // The first element is a readable record and the second is not; the one good record must
        // not come back alone.
        QTest::newRow("a list with a number") << QByteArray("[{\"id\": 1}, 2]") << 200 << int(ApiFailure::Kind::BadReply);
        QTest::newRow("not JSON") << QByteArray("[{\"id\"") << 200 << int(ApiFailure::Kind::BadReply);
        // An object is a bad reply under status 200, as in the first row, but under 403 the status
        // decides and the failure is HttpStatus.
        QTest::newRow("a manager asks") << QByteArray("{\"error\": \"only the owner may do this\"}") << 403
                                        << int(ApiFailure::Kind::HttpStatus);
    }
    void unreadableTeam()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, kind);
        m_server->on("/api/users", Response::json(body, status));
        const ApiResult<QList<TeamMember>> team = QCoro::waitFor(ApiService::getTeam());
        QCOMPARE(int(team.failure.kind), kind);
        QVERIFY(team.value.isEmpty());
    }

    void changeText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("changes");
        // Shows how each kind of value is written: numbers without padding, null as a dash, true
        // and false as yes and no, with "; " between fields.
        QTest::newRow("update of several kinds")
            << QByteArray(R"({"user_name": "Mona Al-Rashdi", "record_type": "client", "record_id": 3, "fields": [ {"field": "credit_limit", "old": 15000, "new": 2500.5}, {"field": "notes", "old": null, "new": "VIP"}, {"field": "active", "old": true, "new": false}]})")
            << QStringLiteral("Mona Al-Rashdi") << QStringLiteral("Client #3")
            << QStringLiteral("credit_limit: 15000 \u2192 2500.5; notes: \u2014 \u2192 VIP; active: yes \u2192 no");
        // Without an "old" value only the new one is shown, with no arrow, and a field whose new
        // value is empty is dropped. The name is missing here, so who() falls back to the e-mail
        // address.
        QTest::newRow("created record without its empty fields")
            << QByteArray(R"({"user_email": "mona@agency.om", "record_type": "worker", "record_id": 9, "fields": [ {"field": "badge_no", "new": "LB-9"}, {"field": "notes", "new": ""}, {"field": "rate", "new": 3}]})")
            << QStringLiteral("mona@agency.om") << QStringLiteral("Worker #9") << QStringLiteral("badge_no: LB-9; rate: 3");
        // With neither a name nor an e-mail address the change is put down to "System". With no
        // fields to list, the address becomes the text.
        QTest::newRow("sign-in") << QByteArray(R"({"user_name": "", "record_type": "user", "record_id": 1, "fields": [], "address": "10.0.0.5"})")
                                 << QStringLiteral("System") << QStringLiteral("User #1") << QStringLiteral("from 10.0.0.5");
        // A null id leaves the bare type, without "#0" or the like.
        QTest::newRow("no record") << QByteArray(R"({"record_type": "invoice", "record_id": null})")
                                   << QStringLiteral("System") << QStringLiteral("Invoice") << QString();
    }
    void changeText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, who);
        QFETCH(QString, record);
        QFETCH(QString, changes);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // Catches a mistyped row: text that does not parse would otherwise give an empty object,
        // and the checks below would fail for a misleading reason.
        QVERIFY(doc.isObject());
        const ChangeRecord c = ChangeRecord::fromJson(doc.object());
        QCOMPARE(c.who(), who);
        QCOMPARE(c.record(), record);
        QCOMPARE(c.changes(), changes);
    }
};

CREWMARK_TEST_GUILESS_MAIN(TestTeamCalls)
#include "tst_api_team.moc"
