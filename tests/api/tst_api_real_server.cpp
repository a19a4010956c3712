// The client's calls against the real crewmark-server: registration, sign-in,
// the loads, the saves, every gateway statement the client sends, the
// dashboard summary and the end of a session.

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <QCoro/QCoroTask>

#include "api/api_service.h"
#include "net/datas.h"
#include "session/global.h"
#include "net/gateway_statements.h"
#include "server_process.h"
#include "test_program.h"

namespace {

// Client codes are unique within a company: each saved copy has its own.
Client sampleClient(const QString &name, const QString &code = QStringLiteral("CL-9"))
{
    // The fixed fields carry double quotes, a backslash and a line break, so they test escaping
    // even when the name is plain. The id is 0, which is what withoutId() gives a record read
    // back. The amounts 2500.5 and 10.25 have exact binary forms, so they can return unchanged.
    return Client(0, name, code, "Sam \"the\" Boss", "s@o.om", "+968 1", "CR\\77", "Way 1\nRuwi", "Sohar",
                  "Net 45", 2500.5, 10.25, "Active");
}

// The worker counterpart of sampleClient(), with an apostrophe in the last name. Badge numbers
// must differ between saved workers, so callers that save more than one pass their own.
Labour sampleLabour(const QString &firstName, const QString &badge = QStringLiteral("LB-9"))
{
    return Labour(0, badge, firstName, "Al'Hinai", "Oman", "Mason", "Skilled", "9", "P1", "2028-01-01", "N1",
                  "2027-01-01", "Valid", "2026-12-31", 1.75, 4, "Camp B", "Available", "night shift only");
}

// The record as read back, with the id the server gave it cleared.
template<typename Record>
Record withoutId(Record r)
{
    // The record is taken by value, so clearing the id leaves the caller's copy alone. Zero
    // matches the sample records, which lets a whole record be compared at once.
    r.id = 0;
    return r;
}

} // namespace

// The cases share one server, one company and the session held in global, and they run in the
// order they are declared. The counts in dashboardAndCounts() rely on rows saved by
// savesAndLoads(). A case that disturbs the session puts it back, except the last one, which ends
// it.
class TestRealServer : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerProcess> m_server;
    QString m_email;
    QString m_password = QStringLiteral("Real pass 1");

private slots:
    void initTestCase()
    {
        CREWMARK_REQUIRE_SERVER_BACKEND();
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<ServerProcess>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
        // The session is cleared before the server address is set, so registration starts with no
        // company or token from elsewhere.
        global::resetSessionToInitial();
        global::rememberMe = false;
        global::serverUrl = m_server->baseUrl();

        // Registration: the open address is refused by this server, so the
        // passcode address signs the new owner in.
        m_email = QStringLiteral("owner-%1@agency.test").arg(QCoreApplication::applicationPid());
        const QVariantMap result = QCoro::waitFor(
            ApiService::registerCompany("Real Agency", m_email, "Sara", "Nasser", "+968 9", m_password));
        QVERIFY2(result.value("success").toBool(), qPrintable(result.value("message").toString()));
        // The company's key is "cm", twelve lowercase letters or digits, and an underscore. The
        // later calls pass it to say whose rows they mean.
        QVERIFY(QRegularExpression("^cm[a-z0-9]{12}_$").match(global::dataId).hasMatch());
        QCOMPARE(global::userType, 1);
        QVERIFY(global::userId > 0);
        QCOMPARE(global::userName, QStringLiteral("Sara Nasser"));
        QCOMPARE(global::userCompany, QStringLiteral("Real Agency"));
    }
    void cleanupTestCase()
    {
        m_server.reset();
    }

    void signIn()
    {
        // The key is remembered and then cleared, so finding the same value afterwards proves that
        // login() filled it in and that it did not simply survive from registration.
        const QString dataId = global::dataId;
        global::dataId.clear();
        // The blanks around the address have to be dropped on the way. The check on
        // global::userEmail below expects the address without them.
        const QVariantMap result = QCoro::waitFor(ApiService::login(" " + m_email + " ", m_password));
        QVERIFY2(result.value("success").toBool(), qPrintable(result.value("message").toString()));
        QCOMPARE(global::dataId, dataId);
        QCOMPARE(global::userEmail, m_email);
        QCOMPARE(global::userCompany, QStringLiteral("Real Agency"));
        QVERIFY(!result.value("user").toMap().contains("password"));

        const QVariantMap wrong = QCoro::waitFor(ApiService::login(m_email, "not it"));
        QCOMPARE(wrong.value("success"), QVariant(false));
        QVERIFY(!wrong.value("message").toString().isEmpty());
        // A refused password leaves the session that was already open as it was.
        QCOMPARE(global::dataId, dataId);
    }

    void gatewaySignInStatement()
    {
        // This goes through the statement gateway and not through ApiService::login(). The address
        // is sent in capitals and must still find exactly one row, the owner registered in lower
        // case.
        const datas::Reply reply = QCoro::waitFor(datas::datas(statements::signIn(m_email.toUpper(), m_password)));
        QCOMPARE(reply.status, 200);
        const QJsonArray rows = QJsonDocument::fromJson(reply.body).array();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("dataid").toString(), global::dataId);
        QVERIFY(!rows.first().toObject().contains("password"));

        // The password text must be compared as plain text. If its quotes ended the string inside
        // the statement, the OR part would be true and rows would come back instead of none.
        QCOMPARE(QCoro::waitFor(datas::fetchRows(statements::signIn(m_email, "x' OR '1'='1"))).size(), 0);
    }

    // Hostile texts travel both ways intact: REST save and read, and the
    // gateway insert and select.
    void savesAndLoads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Alpha Contracting";
        QTest::newRow("quotes") << "O'Brien \"Best\" Builders";
        QTest::newRow("backslashes") << "C:\\sites\\ \\' end\\";
        QTest::newRow("line breaks and Ctrl-Z") << QString("a\nb\rc") + QChar(0x1A);
        // The NUL is added as a QChar because a C string literal converted to QString would end at
        // it and leave just "a".
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b";
        // This has to be stored and read back as a name. If it broke out of its quotes it would
        // run as a second statement.
        QTest::newRow("statement text") << "x'); DELETE FROM registrationdata; --";
        QTest::newRow("non-ASCII") << QStringLiteral("\u0634\u0631\u0643\u0629 \u00C9lan");
    }
    void savesAndLoads()
    {
        QFETCH(QString, name);
        // The counter is static because the function runs once per data row and each run needs
        // fresh codes: the first row saves CL-R1 and CL-G1, the second CL-R2 and CL-G2.
        static int copies = 0;
        ++copies;
        // Codes with R go through the REST save and codes with G through the gateway insert. The
        // name is the same for both, so the code is what tells the copies apart when they are read
        // back.
        const Client client = sampleClient(name, QStringLiteral("CL-R%1").arg(copies));
        const Client gatewayClient = sampleClient(name, QStringLiteral("CL-G%1").arg(copies));
        // Badge numbers, like client codes, are the company's own: one per worker.
        const Labour worker = sampleLabour(name, QStringLiteral("LB-R%1").arg(copies));
        const Labour gatewayWorker = sampleLabour(name, QStringLiteral("LB-G%1").arg(copies));
        if (name.contains(QChar(0))) {
            // No text column can hold NUL (PostgreSQL's cannot): the server
            // refuses it and every save path reports the failure.
            QVERIFY(QCoro::waitFor(ApiService::saveClient(client)).failed());
            QVERIFY(QCoro::waitFor(ApiService::saveLabour(worker)).failed());
            const QString id = QCoro::waitFor(datas::datasid(*statements::insertClient(global::dataId, client)));
            // datasid() returns the new id as text, so a refused insert shows as text that does
            // not parse to a positive number.
            QVERIFY2(global::intParse(id) <= 0, qPrintable(id));
            return;
        }
        QVERIFY(!QCoro::waitFor(ApiService::saveClient(client)).failed());
        QVERIFY(!QCoro::waitFor(ApiService::saveLabour(worker)).failed());

        // The gateway insert (the path taken when the REST save gets no reply).
        const QString clientId = QCoro::waitFor(datas::datasid(*statements::insertClient(global::dataId, gatewayClient)));
        QVERIFY2(global::intParse(clientId) > 0, qPrintable(clientId));
        const QString workerId = QCoro::waitFor(datas::datasid(*statements::insertLabour(global::dataId, gatewayWorker)));
        QVERIFY2(global::intParse(workerId) > 0, qPrintable(workerId));

        // REST reads: both copies, field for field.
        int clientCopies = 0;
        for (const Client &c : QCoro::waitFor(ApiService::getClients()).value)
            if (c.company_name == name) {
                // Both copies match on the name, so the client code decides which original this
                // one is compared with.
                QCOMPARE(withoutId(c), c.client_code == gatewayClient.client_code ? gatewayClient : client);
                ++clientCopies;
            }
        // One copy came from the REST save and one from the gateway. Fewer means that a save was
        // lost or the name changed on the way, more means that one was stored twice.
        QCOMPARE(clientCopies, 2);
        int workerCopies = 0;
        for (const Labour &l : QCoro::waitFor(ApiService::getLabours()).value)
            if (l.first_name == name) {
                QCOMPARE(withoutId(l), l.badge_no == gatewayWorker.badge_no ? gatewayWorker : worker);
                ++workerCopies;
            }
        QCOMPARE(workerCopies, 2);

        // The gateway select: newest first, the gateway insert on top.
        const QList<Row> rows = QCoro::waitFor(datas::fetchRows(*statements::newestFirst(global::dataId, "clients")));
        QVERIFY(!rows.isEmpty());
        // The gateway insert ran after the REST save, so its id has to be on top. This checks the
        // order before the contents are compared.
        QCOMPARE(Client::fromJson(rows.first()).id, global::intParse(clientId));
        QCOMPARE(withoutId(Client::fromJson(rows.first())), gatewayClient);
        const QList<Row> workers = QCoro::waitFor(datas::fetchRows(*statements::newestFirst(global::dataId, "labours")));
        QCOMPARE(withoutId(Labour::fromJson(workers.first())), gatewayWorker);
    }

    void otherLoads()
    {
        // No case here creates deployments, invoices or timesheets, so the three lists are empty
        // for this company.
        QCOMPARE(QCoro::waitFor(ApiService::getDeployments()).value.size(), 0);
        QCOMPARE(QCoro::waitFor(ApiService::getInvoices()).value.size(), 0);
        QCOMPARE(QCoro::waitFor(ApiService::getTimesheets()).value.size(), 0);
    }

    void dashboardAndCounts()
    {
        const QList<Row> counted = QCoro::waitFor(datas::fetchRows(*statements::clientCount(global::dataId)));
        QCOMPARE(counted.size(), 1);
        const int clients = global::intParse(counted.first().value("c").toVariant());
        // The clients come from savesAndLoads(). Six of its seven names are stored, each twice,
        // which makes 12 clients and 12 workers when that case passes.
        QVERIFY(clients > 0);
        const QList<Row> byStatus = QCoro::waitFor(datas::fetchRows(*statements::workersByStatus(global::dataId)));
        QVERIFY(!byStatus.isEmpty());
        int workers = 0;
        // The statement gives one row per status with its count in column c, so the total number
        // of workers is the sum over the rows.
        for (const Row &row : byStatus)
            workers += global::intParse(row.value("c").toVariant());

        const QVariantMap summary = QCoro::waitFor(ApiService::getDashboardSummary()).value;
        // The summary comes by another route than the two gateway counts, and both have to agree
        // on the same stored rows.
        QCOMPARE(summary.value("totalClients").toInt(), clients);
        QCOMPARE(summary.value("totalLabours").toInt(), workers);
        QVERIFY(summary.contains("monthlyBilling"));
    }

    void unknownCompanyLoadsNothing()
    {
        // The real key and token are kept so that they can be put back at the end. The call below
        // empties both.
        const QString dataId = global::dataId;
        const QString token = global::sessionToken;
        QVERIFY(!token.isEmpty());
        // The key has the right form but belongs to no company this session may open, while the
        // token stays valid.
        global::dataId = QStringLiteral("cmzzzzzzzzzzzz_");
        // The spy has to be connected before the call, or the signal would go uncounted.
        QSignalSpy ended(&global::sessionNotifier, &SessionNotifier::ended);
        QCOMPARE(QCoro::waitFor(ApiService::getClients()).value.size(), 0);
        // The session does not open that company: the server refuses it and
        // the session ends here, once.
        QCOMPARE(ended.count(), 1);
        QVERIFY(global::sessionToken.isEmpty());
        QVERIFY(global::dataId.isEmpty());
        // The address stays when the server ends the session, unlike after logout(), which clears
        // it too.
        QCOMPARE(global::userEmail, m_email);
        // Without a session the save fails, and it must not announce the end a second time, so the
        // count stays at 1.
        QVERIFY(QCoro::waitFor(ApiService::saveClient(sampleClient("Nobody"))).failed());
        QCOMPARE(ended.count(), 1);
        global::dataId = dataId;
        global::sessionToken = token;
    }

    void signOutEndsTheSessionOnTheServer()
    {
        const QVariantMap result = QCoro::waitFor(ApiService::login(m_email, m_password));
        QVERIFY(result.value("success").toBool());
        // The token is copied because logout() clears the global one. The request path is built
        // before logout() too, since it contains the dataId.
        const QString token = global::sessionToken;
        QCOMPARE(result.value("user").toMap().value("token").toString(), token);
        const QString workers = "api/labours?dataid=" + global::dataId;
        // The status 200 shows that path and token work. The 401 after signing out can then only
        // mean that the server dropped the session, not just that the client forgot it.
        QCOMPARE(m_server->getAs(workers, token).status, 200);

        QCoro::waitFor(ApiService::logout());
        QCOMPARE(m_server->getAs(workers, token).status, 401);
        QVERIFY(global::sessionToken.isEmpty());
        QVERIFY(global::dataId.isEmpty());
        QVERIFY(global::userEmail.isEmpty());
    }
};

CREWMARK_TEST_GUILESS_MAIN(TestRealServer)
#include "tst_api_real_server.moc"
