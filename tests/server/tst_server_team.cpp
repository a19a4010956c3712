// Team accounts against the real server: the owner runs the company's users,
// managers sign in as themselves and work, a disabled user's sessions end on
// every server of the database, and every write leaves one change record
// (in its own transaction, never with a secret in it).

#include "server_process.h"

#include <QDate>
#include <QJsonArray>
#include <QtTest>
#include "test_program.h"

namespace {

// Login details of one user, with the password kept in plain text so a test can sign in again
// later. The id stays 0 until the server has answered the add, so a failed add shows as id 0.
struct Account {
    QString email;
    QString password;
    qint64 id = 0;
};

// Sixty-four random bits in base 36: at most 13 lower-case letters and digits. It goes into e-mail
// addresses, which the server refuses to take twice, so repeated adds and repeated rows don't
// collide.
QString tag()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

// The test functions share one server, two companies and a growing list of change records. Qt Test
// runs the private slots in the order declared here, so a function meets whatever earlier ones
// wrote. They therefore compare with a state read just before acting instead of assuming absolute
// counts. Moving a slot can change what later ones find.
class ServerTeamTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs a _data slot with the test of the same name and runs that test once per row.
    // The rows are built after initTestCase, so they may use the ids and companies it sets.
    void teamRoutesByWho_data();
    void teamRoutesByWho();
    void dataRoutesByWho_data();
    void dataRoutesByWho();
    void managerSignsInAsThemselves();
    void refusedAddsChangeNothing_data();
    void refusedAddsChangeNothing();
    void anotherCompanysUsersAreOutOfReach();
    void lastActiveOwnerIsKept();
    void disablingEndsSessionsOnEveryServer();
    void passwordResetEndsThatUsersSessions();
    void ownPasswordChangeKeepsThisSession();
    void addIsAppliedOncePerIdempotencyKey();
    void oneChangeRecordPerWrite_data();
    void oneChangeRecordPerWrite();
    void updatesRecordOldAndNewValues();
    void signInsAreRecorded();
    void changesArePaged();
    // Stays last: it searches for the secrets that the functions before it have collected, in the
    // records those functions have caused.
    void noSecretInChangesOrLog();

private:
    // A new manager of the own company, added by its owner; signed in when asked.
    Account addManager(const QString &first = QStringLiteral("Maya"));
    // Returns the session token, or an empty string when the sign-in is refused. The server is a
    // parameter because one test signs the same user in on two servers.
    QString signIn(const Account &account, const ServerProcess &server) const;
    HttpReply as(const QString &who, const QByteArray &method, const QString &path, const QJsonObject &body = {});
    QJsonArray changes(int limit = 500) const;
    // Used as a watermark: read it before a write, then treat records with a higher id as the ones
    // that write caused.
    qint64 newestChange() const;

    std::unique_ptr<ServerProcess> m_server;
    Registration m_own;
    Registration m_other;
    // Active for the whole run. Tests that disable a user or change a password use another
    // account, because later ones still need this password and token.
    Account m_manager;
    QString m_managerToken;
    // Signed in first and disabled afterwards, and never enabled again.
    Account m_disabled;
    QString m_disabledToken;
    Account m_target;      // what the owner's team requests act on
    // Starts out available and is deployed by the "mobilisation" row of oneChangeRecordPerWrite,
    // after which it can't be mobilised again.
    qint64 m_worker = 0;
    qint64 m_client = 0;
    QStringList m_secrets; // every password and token used: none may show in a record or the log
};

void ServerTeamTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    m_server = std::make_unique<ServerProcess>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    m_own = m_server->registerCompany(QStringLiteral("Own Agency"));
    m_other = m_server->registerCompany(QStringLiteral("Other Agency"));
    QVERIFY(m_own.ok() && m_other.ok());
    // Registered before any further request, so that the final search covers the owners'
    // credentials too.
    m_secrets << m_own.password << m_own.token << m_other.password << m_other.token;

    // Takes the default first name, which oneChangeRecordPerWrite expects to read back as "Maya
    // Rahman".
    m_manager = addManager();
    m_target = addManager(QStringLiteral("Tariq"));
    m_disabled = addManager(QStringLiteral("Dana"));
    QVERIFY(m_manager.id > 0 && m_target.id > 0 && m_disabled.id > 0);
    // Both sign-ins must come before the disable below. A disabled user gets no token, and the
    // "disabled" rows need one that was once valid, so that their 401 is about an ended session
    // and not a missing one.
    m_managerToken = signIn(m_manager, *m_server);
    m_disabledToken = signIn(m_disabled, *m_server);
    QVERIFY(!m_managerToken.isEmpty() && !m_disabledToken.isEmpty());
    QCOMPARE(m_server->postJson("api/users/disable", {{"id", m_disabled.id}}, m_own.dataId).status, 200);

    // A failed save has no id in its answer, which reads as 0 and is caught by the check after
    // both saves.
    m_worker = m_server->postJson("api/labours", {{"first_name", "Arjun"}, {"status", "Available"}}, m_own.dataId)
                   .object().value("id").toInteger();
    m_client = m_server->postJson("api/clients", {{"company_name", "Sohar Port Builders"}}, m_own.dataId)
                   .object().value("id").toInteger();
    QVERIFY(m_worker > 0 && m_client > 0);
}

// Checks nothing itself: on a refused add the returned id is 0, and the caller finds out there or
// at its first sign-in. The password is noted as a secret in either case.
Account ServerTeamTest::addManager(const QString &first)
{
    Account account{QStringLiteral("%1-%2@example.test").arg(first.toLower(), tag()), QStringLiteral("secret-%1").arg(tag())};
    const HttpReply reply = m_server->postJson("api/users", {{"emailid", account.email}, {"firstname", first}, {"lastname", "Rahman"},
                                                             {"password", account.password}, {"usertype", 2}}, m_own.dataId);
    account.id = reply.object().value("id").toInteger();
    m_secrets << account.password;
    return account;
}

// Sends neither a company nor a token, since the e-mail alone has to lead to the user and the
// company. A refusal has no "user" object, so the chained lookups end in an empty string without a
// separate status check.
QString ServerTeamTest::signIn(const Account &account, const ServerProcess &server) const
{
    const HttpReply reply = server.postJsonAs(QStringLiteral("backend/api.php?action=login"),
                                              {{"emailid", account.email}, {"password", account.password}}, QString(), QString());
    return reply.object().value("user").toObject().value("token").toString();
}

// A request of the owner, the manager, the disabled manager or the other
// company's owner, always naming the own company.
HttpReply ServerTeamTest::as(const QString &who, const QByteArray &method, const QString &path, const QJsonObject &body)
{
    // Any name other than the first three falls through to the other company's owner, so a
    // misspelt row would quietly test that person.
    const QString token = who == QLatin1String("owner") ? m_own.token
        : who == QLatin1String("manager")                ? m_managerToken
        : who == QLatin1String("disabled")               ? m_disabledToken
                                                         : m_other.token;
    // The rows write the company as "=D", which becomes the own company's id here:
    // "api/users?dataid=D" turns into "api/users?dataid=" plus that id. The replacement hits each
    // "=D" in the path, so no other query value may begin with a capital D. A body given with GET
    // is dropped.
    if (method == "GET")
        return m_server->getAs(QString(path).replace(QLatin1String("=D"), QStringLiteral("=") + m_own.dataId), token);
    // For a POST the company travels as an argument beside the path, so the path has no
    // placeholder to fill.
    return m_server->postJsonAs(path, body, m_own.dataId, token);
}

// Read with the owner's token, as managers are refused this route. The answer is newest first,
// which callers rely on to stop at the first old record. The default of 500 is the highest limit
// the server accepts.
QJsonArray ServerTeamTest::changes(int limit) const
{
    return m_server->getAs(QStringLiteral("api/changes?dataid=%1&limit=%2").arg(m_own.dataId).arg(limit), m_own.token).array();
}

// Returns 0 when there is no record yet, so that any real id counts as newer. Asking for a single
// record is enough because the newest comes first.
qint64 ServerTeamTest::newestChange() const
{
    const QJsonArray page = changes(1);
    return page.isEmpty() ? 0 : page.first().toObject().value("id").toInteger();
}

// Four people times six routes gives 24 rows.
void ServerTeamTest::teamRoutesByWho_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body"); // "add", "target" or empty
    QTest::addColumn<int>("status");

    // The order matters for the owner: disable finds the target active and enable then finds it
    // disabled, so both have something to change, and the target ends up active. The reset leaves
    // the password stored in m_target out of date.
    const QList<std::tuple<const char *, QByteArray, QString, QString>> routes = {
        {"list", "GET", "api/users?dataid=D", {}},
        {"add", "POST", "api/users", "add"},
        {"disable", "POST", "api/users/disable", "target"},
        {"enable", "POST", "api/users/enable", "target"},
        {"reset password", "POST", "api/users/password", "target"},
        {"changes", "GET", "api/changes?dataid=D", {}},
    };
    // Everyone but the owner is refused, and a refusal writes nothing
    // (checked in the test); a disabled user's session is gone, and the other
    // company's owner has no session of this company.
    const QList<std::pair<QString, int>> people = {{"manager", 403}, {"disabled", 401}, {"other owner", 401}, {"owner", 200}};
    // People form the outer loop with the owner last, so the refused requests all run before the
    // target is changed by an accepted one.
    for (const auto &[who, status] : people) {
        for (const auto &[name, method, path, body] : routes)
            QTest::addRow("%s %s", qPrintable(who), name) << who << method << path << body << status;
    }
}

void ServerTeamTest::teamRoutesByWho()
{
    QFETCH(QString, who);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, status);

    // Stays empty for the GET routes. The "target" body carries a password for disable and enable
    // as well, though only the reset is about one.
    QJsonObject sent;
    if (body == QLatin1String("add"))
        sent = {{"emailid", QStringLiteral("new-%1@example.test").arg(tag())}, {"firstname", "Nadia"}, {"password", "long-enough-1"}, {"usertype", 2}};
    else if (body == QLatin1String("target"))
        sent = {{"id", m_target.id}, {"password", "another-secret-1"}};
    // Fixed passwords aren't noted by addManager, so they are added here. Each row adds them
    // again, which only repeats a search at the end.
    m_secrets << QStringLiteral("long-enough-1") << QStringLiteral("another-secret-1");

    // Has to be read before the request. Reading the list must not itself add a record, or the
    // comparison below would fail.
    const qint64 before = newestChange();
    const HttpReply reply = as(who, method, path, sent);
    QCOMPARE(reply.status, status);
    if (status != 200) {
        QVERIFY2(!reply.error().isEmpty(), reply.body.constData());
        // A refusal must leave no trace among the change records, whichever person and route it
        // was.
        QCOMPARE(newestChange(), before);
    } else if (method == "POST") {
        QCOMPARE(reply.object().value("success").toBool(), true);
        QVERIFY(reply.object().value("id").toInteger() > 0);
        // Shows that at least one record appeared; the exact number per write is checked in
        // oneChangeRecordPerWrite and for repeated adds in addIsAppliedOncePerIdempotencyKey.
        QVERIFY(newestChange() > before);
    }
}

// Four people times ten routes gives 40 rows. The accepted POST rows really save, once for the
// owner and once for the manager, so the same client name is expected to be accepted twice.
void ServerTeamTest::dataRoutesByWho_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");

    const QList<std::tuple<const char *, QByteArray, QString, QJsonObject>> routes = {
        {"clients", "GET", "api/clients?dataid=D", {}},
        {"workers", "GET", "api/labours?dataid=D", {}},
        {"dashboard", "GET", "api/dashboard/summary?dataid=D", {}},
        {"ledger", "GET", "api/accounting/ledgers?dataid=D", {}},
        {"quotations", "GET", "api/crm/quotations?dataid=D", {}},
        {"save client", "POST", "api/clients", {{"company_name", "Nizwa Builders"}}},
        {"save worker", "POST", "api/labours", {{"first_name", "Ravi"}}},
        {"expense", "POST", "api/accounting/expenses", {{"category", "Transport"}, {"amount", 5.0}}},
        {"quotation", "POST", "api/crm/quotations", {{"client_name", "Sur Fabricators"}, {"headcount_requested", 3}}},
        {"timesheet", "GET", "api/timesheets?dataid=D", {}},
    };
    // Managers use every module; team management alone is the owner's.
    const QList<std::pair<QString, int>> people = {{"owner", 200}, {"manager", 200}, {"disabled", 401}, {"other owner", 401}};
    // The two 401 groups differ in cause: one token was ended by the disable, the other belongs to
    // a live session of a different company.
    for (const auto &[who, status] : people) {
        for (const auto &[name, method, path, body] : routes)
            QTest::addRow("%s %s", qPrintable(who), name) << who << method << path << body << status;
    }
}

void ServerTeamTest::dataRoutesByWho()
{
    QFETCH(QString, who);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    const HttpReply reply = as(who, method, path, body);
    // Spelled out instead of using QCOMPARE so that a failure prints the start of the server's
    // answer beside the status. It is cut at 300 bytes because a list could be long.
    QVERIFY2(reply.status == status, qPrintable(QStringLiteral("%1: %2").arg(reply.status).arg(QString::fromUtf8(reply.body.left(300)))));
}

void ServerTeamTest::managerSignsInAsThemselves()
{
    // The address is sent in upper case although it was added in lower case, so this passes only
    // if sign-in ignores case.
    const HttpReply reply = m_server->postJsonAs(QStringLiteral("backend/api.php?action=login"),
                                                 {{"emailid", m_manager.email.toUpper()}, {"password", m_manager.password}}, QString(), QString());
    const QJsonObject user = reply.object().value("user").toObject();
    QCOMPARE(user.value("usertype").toInt(), 2);
    QCOMPARE(user.value("id").toInteger(), m_manager.id);
    QCOMPARE(user.value("dataid").toString(), m_own.dataId);
    QVERIFY(!user.contains("password") && !user.contains("password_hash"));

    // The owner's list: every user of the company, the shape the team table reads, never a hash.
    const QJsonArray users = m_server->get("api/users?dataid=" + m_own.dataId).array();
    // The owner and the three managers from initTestCase make four. The bound is open upwards
    // because the "add" row of teamRoutesByWho creates another user first.
    QVERIFY(users.size() >= 4);
    QJsonObject manager;
    for (const QJsonValue &value : users) {
        // The full key set is compared, so an extra field fails just as a missing one does. A
        // newly exposed column can't slip into the list unnoticed.
        QStringList keys = value.toObject().keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"active", "emailid", "firstname", "id", "last_signin", "lastname", "usertype"}));
        if (value.toObject().value("id").toInteger() == m_manager.id)
            manager = value.toObject();
    }
    // If the manager wasn't in the list, the object is still empty and this comparison fails
    // first.
    QCOMPARE(manager.value("emailid").toString(), m_manager.email);
    QCOMPARE(manager.value("usertype").toInt(), 2);
    QCOMPARE(manager.value("active").toBool(), true);
    // Set by the sign-ins that came before; a user without one would have no valid time here.
    QVERIFY(QDateTime::fromString(manager.value("last_signin").toString(), Qt::ISODate).isValid());
    QVERIFY(!users.contains(QJsonValue(m_other.email)));
}

void ServerTeamTest::refusedAddsChangeNothing_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    // The password has exactly eight characters, the shortest length that the rows below imply.
    const QJsonObject good{{"emailid", "fresh@example.test"}, {"firstname", "Sara"}, {"lastname", "Ali"},
                           {"password", "eight-ch"}, {"usertype", 2}};
    // Copies the good body and replaces one field, so each row differs from it in a single value
    // and the expected status can be put down to that value.
    const auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject body = good;
        body.insert(QLatin1String(key), value);
        return body;
    };
    QTest::newRow("password of 7") << with("password", "seven-c") << 400;
    // Eight spaces are long enough by count, so this row is refused for being blank and not for
    // its length.
    QTest::newRow("blank password") << with("password", "        ") << 400;
    QTest::newRow("not an e-mail") << with("emailid", "sara.example.test") << 400;
    QTest::newRow("no first name") << with("firstname", "") << 400;
    QTest::newRow("unknown user type") << with("usertype", 3) << 400;
    // A conflict with an existing user answers 409, unlike the malformed input above with 400.
    // Upper case shows that the comparison ignores case, in step with the sign-in.
    QTest::newRow("the owner's e-mail, other case") << with("emailid", m_own.email.toUpper()) << 409;
    // Addresses must be unique across companies, because a sign-in names no company and an address
    // in two of them would be ambiguous.
    QTest::newRow("another company's e-mail") << with("emailid", m_other.email) << 409;
}

void ServerTeamTest::refusedAddsChangeNothing()
{
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    // The whole answer is kept and compared byte for byte, which catches a changed user as well as
    // an added one. No sign-in may happen in between, since that would move a last_signin time.
    const QByteArray users = m_server->get("api/users?dataid=" + m_own.dataId).body;
    const qint64 before = newestChange();
    const HttpReply reply = m_server->postJson("api/users", body, m_own.dataId);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.error().isEmpty());
    QCOMPARE(m_server->get("api/users?dataid=" + m_own.dataId).body, users);
    QCOMPARE(newestChange(), before);
}

void ServerTeamTest::anotherCompanysUsersAreOutOfReach()
{
    // The other owner, on their own company, names this company's users: the
    // same answer as for no user at all, and nothing changes.
    for (const char *path : {"api/users/disable", "api/users/enable", "api/users/password"}) {
        // The token and the company match here, so the request gets past the session check, and
        // the 404 comes from looking up the user within that company. A 403 would reveal that the
        // id exists.
        const HttpReply reply = m_server->postJsonAs(QLatin1String(path), {{"id", m_manager.id}, {"password", "taken-over-1"}},
                                                     m_other.dataId, m_other.token);
        QCOMPARE(reply.status, 404);
    }
    const QJsonArray theirs = m_server->getAs("api/users?dataid=" + m_other.dataId, m_other.token).array();
    // Exactly one, so no test may add a user to the other company.
    QCOMPARE(int(theirs.size()), 1);
    QCOMPARE(theirs.first().toObject().value("emailid").toString(), m_other.email);
    // Signing in with the old password shows two things at once: the manager was not disabled and
    // the password was not replaced.
    QVERIFY(!signIn(m_manager, *m_server).isEmpty());
    // Their change records are theirs: none of this company's shows.
    const QJsonArray records = m_server->getAs("api/changes?dataid=" + m_other.dataId, m_other.token).array();
    for (const QJsonValue &record : records)
        QVERIFY(record.toObject().value("user_id").toInteger() == m_other.userId);
}

void ServerTeamTest::lastActiveOwnerIsKept()
{
    // The owner tries to disable themselves while being the company's one owner.
    const HttpReply reply = m_server->postJson("api/users/disable", {{"id", m_own.userId}}, m_own.dataId);
    QCOMPARE(reply.status, 409);
    QVERIFY(reply.error().contains("owner"));
    // The refusal must also leave the session alone; the rest of the tests depend on this token.
    QCOMPARE(m_server->getAs("api/users?dataid=" + m_own.dataId, m_own.token).status, 200);

    // With a second owner, one of them may go; the last one still may not.
    const Registration spare = m_server->registerCompany();
    QVERIFY(spare.ok());
    // User type 1 is an owner and 2 a manager, so this add gives the spare company two active
    // owners.
    const Account second{QStringLiteral("second-%1@example.test").arg(tag()), QStringLiteral("second-owner-pw")};
    const qint64 secondId = m_server->postJsonAs("api/users", {{"emailid", second.email}, {"firstname", "Second"}, {"password", second.password},
                                                               {"usertype", 1}}, spare.dataId, spare.token).object().value("id").toInteger();
    QVERIFY(secondId > 0);
    // Allowed even though the owner is disabling themselves, because the second owner remains.
    QCOMPARE(m_server->postJsonAs("api/users/disable", {{"id", spare.userId}}, spare.dataId, spare.token).status, 200);
    QCOMPARE(m_server->getAs("api/users?dataid=" + spare.dataId, spare.token).status, 401); // that session ended with it
    // The spare owner's token no longer works, so the last attempt needs a session of the second
    // owner.
    const QString secondToken = signIn(second, *m_server);
    QVERIFY(!secondToken.isEmpty());
    // The second owner is now the last active one. The disabled first owner must not count, or
    // this would be accepted.
    QCOMPARE(m_server->postJsonAs("api/users/disable", {{"id", secondId}}, spare.dataId, secondToken).status, 409);
}

void ServerTeamTest::disablingEndsSessionsOnEveryServer()
{
    // Two servers of one database, as behind a load balancer.
    const std::unique_ptr<ServerProcess> twin = m_server->another();
    QVERIFY2(twin->isRunning(), qPrintable(twin->failure()));
    // A new user, so that ending the sessions doesn't touch the shared manager.
    const Account worker = addManager(QStringLiteral("Omar"));
    const QString onTwin = signIn(worker, *twin);
    const QString onFirst = signIn(worker, *m_server);
    // The twin has now accepted this token once. Its later 401 therefore shows that a disable made
    // through the other server reaches it, even if it remembers sessions it has seen.
    QCOMPARE(twin->getAs("api/labours?dataid=" + m_own.dataId, onTwin).status, 200);

    QCOMPARE(m_server->postJson("api/users/disable", {{"id", worker.id}}, m_own.dataId).status, 200);
    // Each server is asked with the token it issued itself, once to read and once to write, so
    // that neither kind of request survives the disable.
    for (const auto &[server, token] : {std::pair{twin.get(), onTwin}, std::pair{m_server.get(), onFirst}}) {
        QCOMPARE(server->getAs("api/labours?dataid=" + m_own.dataId, token).status, 401);
        QCOMPARE(server->postJsonAs("api/clients", {{"company_name", "Late Save"}}, m_own.dataId, token).status, 401);
    }
    QVERIFY(signIn(worker, *twin).isEmpty());
    QVERIFY(signIn(worker, *m_server).isEmpty());
    const QJsonArray users = m_server->get("api/users?dataid=" + m_own.dataId).array();
    for (const QJsonValue &user : users) {
        if (user.toObject().value("id").toInteger() == worker.id)
            QCOMPARE(user.toObject().value("active").toBool(), false);
    }

    // Enabled again: signs in, but the ended sessions stay ended.
    QCOMPARE(m_server->postJson("api/users/enable", {{"id", worker.id}}, m_own.dataId).status, 200);
    // Enabling gives back the right to sign in but not the old tokens; otherwise a session cut off
    // on purpose would come back to life.
    QCOMPARE(twin->getAs("api/labours?dataid=" + m_own.dataId, onTwin).status, 401);
    QVERIFY(!signIn(worker, *twin).isEmpty());
}

void ServerTeamTest::passwordResetEndsThatUsersSessions()
{
    Account worker = addManager(QStringLiteral("Rania"));
    const QString token = signIn(worker, *m_server);
    // A session of somebody else in the same company, to show that the reset ends the sessions of
    // one user and not of all.
    const QString bystander = signIn(m_manager, *m_server);
    // Five characters are too few. The session is checked right after, because a refused reset
    // must not sign the user out.
    QCOMPARE(m_server->postJson("api/users/password", {{"id", worker.id}, {"password", "short"}}, m_own.dataId).status, 400);
    QCOMPARE(m_server->getAs("api/labours?dataid=" + m_own.dataId, token).status, 200);

    QCOMPARE(m_server->postJson("api/users/password", {{"id", worker.id}, {"password", "reset-by-owner"}}, m_own.dataId).status, 200);
    m_secrets << QStringLiteral("reset-by-owner");
    QCOMPARE(m_server->getAs("api/labours?dataid=" + m_own.dataId, token).status, 401);
    QCOMPARE(m_server->getAs("api/labours?dataid=" + m_own.dataId, bystander).status, 200);
    // The local copy still holds the old password here, so this sign-in must fail. Only then is it
    // updated to the new one.
    QVERIFY(signIn(worker, *m_server).isEmpty());
    worker.password = QStringLiteral("reset-by-owner");
    QVERIFY(!signIn(worker, *m_server).isEmpty());
}

void ServerTeamTest::ownPasswordChangeKeepsThisSession()
{
    Account worker = addManager(QStringLiteral("Layla"));
    const QString here = signIn(worker, *m_server);
    // A second session of the same user, standing for another device. The change is made from the
    // first one, so the two must fare differently.
    const QString elsewhere = signIn(worker, *m_server);
    // Sends each change over the first session and names no company, as the route works on the
    // signed-in user.
    const auto change = [&](const QString &current, const QString &next) {
        return m_server->postJsonAs("api/auth/password", {{"current", current}, {"password", next}}, QString(), here);
    };
    // The session is valid but the current password is wrong, which answers 403 rather than 401,
    // so it can be told apart from an ended session.
    QCOMPARE(change(QStringLiteral("not-my-password"), QStringLiteral("brand-new-pw")).status, 403);
    // Seven characters, one below the minimum, with the right current password, so only the length
    // can be the cause.
    QCOMPARE(change(worker.password, QStringLiteral("1234567")).status, 400);
    QCOMPARE(m_server->getAs("api/labours?dataid=" + m_own.dataId, elsewhere).status, 200);
    // Knowing the current password is not enough without a session.
    QCOMPARE(m_server->postJsonAs("api/auth/password", {{"current", worker.password}, {"password", "brand-new-pw"}}, QString(), QString()).status, 401);

    // The original password is still accepted as the current one, which also shows that the three
    // refused attempts changed nothing.
    const HttpReply reply = change(worker.password, QStringLiteral("brand-new-pw"));
    QCOMPARE(reply.status, 200);
    m_secrets << QStringLiteral("brand-new-pw");
    // The session that made the change goes on, while the other one has to sign in again.
    QCOMPARE(m_server->getAs("api/labours?dataid=" + m_own.dataId, here).status, 200);
    QCOMPARE(m_server->getAs("api/labours?dataid=" + m_own.dataId, elsewhere).status, 401);
    QVERIFY(signIn(worker, *m_server).isEmpty());
    worker.password = QStringLiteral("brand-new-pw");
    QVERIFY(!signIn(worker, *m_server).isEmpty());
}

void ServerTeamTest::addIsAppliedOncePerIdempotencyKey()
{
    // Built once, so that both requests carry the same bytes and the same address.
    const QByteArray body = QJsonDocument(QJsonObject{{"emailid", QStringLiteral("once-%1@example.test").arg(tag())}, {"firstname", "Once"},
                                                      {"password", "only-once-pw"}, {"usertype", 2}}).toJson(QJsonDocument::Compact);
    // The request is assembled by hand because the test must set the idempotency key itself and
    // repeat it. The random part keeps the key from matching one used earlier.
    const crewmark_test::Headers headers{{"Content-Type", "application/json"}, {"x-dataid", m_own.dataId.toUtf8()},
                                         {"Authorization", "Bearer " + m_own.token.toUtf8()}, {"Idempotency-Key", "add-once-" + tag().toUtf8()}};
    const qsizetype users = m_server->get("api/users?dataid=" + m_own.dataId).array().size();
    const qint64 before = newestChange();
    const HttpReply first = crewmark_test::httpRequest("POST", m_server->url("api/users"), body, headers);
    const HttpReply again = crewmark_test::httpRequest("POST", m_server->url("api/users"), body, headers);
    QCOMPARE(first.status, 200);
    // Carrying out the second request would answer 409 for an address already taken. A 200 with an
    // identical body means the first answer was given again.
    QCOMPARE(again.status, 200);
    QCOMPARE(again.body, first.body);
    QCOMPARE(m_server->get("api/users?dataid=" + m_own.dataId).array().size(), users + 1);
    const QJsonArray added = m_server->getAs(QStringLiteral("api/changes?dataid=%1&limit=5").arg(m_own.dataId), m_own.token).array();
    int records = 0;
    // The comparison counts as 1 or 0, so this adds up the records newer than the watermark. Five
    // are fetched, which leaves room to notice a surplus.
    for (const QJsonValue &record : added)
        records += record.toObject().value("id").toInteger() > before;
    QCOMPARE(records, 1);
}

// Rows run in order and build on each other: "mobilisation" deploys the worker that "mobilising a
// deployed worker" must then be refused. An empty records list means that the write is expected to
// fail.
void ServerTeamTest::oneChangeRecordPerWrite_data()
{
    QTest::addColumn<QString>("kind");     // "rest" or "gateway"
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("records"); // "action record_type", newest first

    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QTest::newRow("new client") << "rest" << "api/clients" << QJsonObject{{"company_name", "Barka Steel"}} << QString()
                                << QStringList{"create client"};
    QTest::newRow("new worker") << "rest" << "api/labours" << QJsonObject{{"first_name", "Sunil"}} << QString()
                                << QStringList{"create worker"};
    QTest::newRow("worker update") << "rest" << "api/labours" << QJsonObject{{"id", m_worker}, {"notes", "night shifts"}} << QString()
                                   << QStringList{"update worker"};
    // The same kind of save, sent as an SQL statement through the gateway. The company id is the
    // table's prefix, filled in for %1, and the record must still read "create client" as it does
    // for the REST route.
    QTest::newRow("gateway client") << "gateway" << "getdatasid.php" << QJsonObject()
        << QStringLiteral("INSERT INTO `%1clients` (company_name, client_code, contact_person, email, phone, cr_tax_number, address, city, "
                          "payment_terms, credit_limit, balance_due, status) VALUES ('Gateway Co', '', '', '', '', '', '', 'Muscat', "
                          "'Net 30', 1000, 0, 'Active')").arg(m_own.dataId)
        << QStringList{"create client"};
    // One request that touches two things, so two records are expected. Newest first means that
    // the deployment is recorded before the worker's update.
    QTest::newRow("mobilisation") << "rest" << "api/deployments"
        << QJsonObject{{"labour_id", m_worker}, {"client_id", m_client}, {"site_id", 1}, {"start_date", today},
                       {"agreed_hourly_rate", 4.0}, {"agreed_ot_rate", 5.0}}
        << QString() << QStringList{"update worker", "mobilise deployment"};
    QTest::newRow("receipt") << "rest" << "api/accounting/receipts"
        << QJsonObject{{"client_id", m_client}, {"client_name", "Sohar Port Builders"}, {"amount", 10.0}, {"payment_method", "Cash"}}
        << QString() << QStringList{"post receipt"};
    QTest::newRow("expense") << "rest" << "api/accounting/expenses" << QJsonObject{{"category", "Transport"}, {"amount", 7.5}}
                             << QString() << QStringList{"post expense"};
    QTest::newRow("quotation") << "rest" << "api/crm/quotations"
                               << QJsonObject{{"client_name", "Sur Fabricators"}, {"headcount_requested", 3}} << QString()
                               << QStringList{"create quotation"};
    // Refused writes leave none.
    QTest::newRow("client without a name") << "rest" << "api/clients" << QJsonObject{{"company_name", ""}} << QString() << QStringList{};
    QTest::newRow("receipt for nobody") << "rest" << "api/accounting/receipts"
        << QJsonObject{{"client_name", "No Such Client"}, {"amount", 10.0}} << QString() << QStringList{};
    // Apart from the missing rates this repeats the "mobilisation" row, with the worker already
    // deployed by then.
    QTest::newRow("mobilising a deployed worker") << "rest" << "api/deployments"
        << QJsonObject{{"labour_id", m_worker}, {"client_id", m_client}, {"site_id", 1}, {"start_date", today}}
        << QString() << QStringList{};
}

void ServerTeamTest::oneChangeRecordPerWrite()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(QString, statement);
    QFETCH(QStringList, records);

    // Written by the manager: the records name the manager.
    const qint64 before = newestChange();
    const HttpReply reply = kind == QLatin1String("gateway")
        ? m_server->gatewayAs(path, statement, m_managerToken)
        : m_server->postJsonAs(path, body, m_own.dataId, m_managerToken);
    // No status column is needed: a row that expects records expects 200, and a row that expects
    // none expects anything else.
    QCOMPARE(reply.status == 200, !records.isEmpty());

    QStringList seen;
    // Ten is well above the two records a row expects at most, so extra ones would show up. The
    // loop ends at the first record that was there before the write.
    for (const QJsonValue &value : changes(10)) {
        const QJsonObject record = value.toObject();
        if (record.value("id").toInteger() <= before)
            break;
        seen << record.value("action").toString() + QLatin1Char(' ') + record.value("record_type").toString();
        QCOMPARE(record.value("user_id").toInteger(), m_manager.id);
        QCOMPARE(record.value("user_name").toString(), QStringLiteral("Maya Rahman"));
        QVERIFY(QDateTime::fromString(record.value("at").toString(), Qt::ISODateWithMs).isValid());
        // A record must say what was written; one without any fields would be of no use for
        // tracing a change.
        QVERIFY(!record.value("fields").toArray().isEmpty());
    }
    // Compares number, content and order in one go. For a refused write both lists are empty.
    QCOMPARE(seen, records);
}

void ServerTeamTest::updatesRecordOldAndNewValues()
{
    // No city is given, and the old value expected further down, "Muscat", is what the server
    // fills in by itself.
    const qint64 client = m_server->postJson("api/clients", {{"company_name", "Rusayl Works"}, {"credit_limit", 500}}, m_own.dataId)
                              .object().value("id").toInteger();
    QVERIFY(client > 0);
    // Sends only the id and two fields, and does so as the manager.
    QCOMPARE(m_server->postJsonAs("api/clients", {{"id", client}, {"credit_limit", 800}, {"city", "Sohar"}}, m_own.dataId, m_managerToken).status, 200);
    // Takes the newest record without a watermark, so no other write may come between the update
    // and this line.
    const QJsonObject record = changes(1).first().toObject();
    QCOMPARE(record.value("action").toString(), QStringLiteral("update"));
    QCOMPARE(record.value("record_id").toInteger(), client);
    // Keyed by field name, so that the checks don't depend on the order in which the record lists
    // its fields.
    QHash<QString, std::pair<QJsonValue, QJsonValue>> fields;
    for (const QJsonValue &field : record.value("fields").toArray())
        fields.insert(field.toObject().value("field").toString(), {field.toObject().value("old"), field.toObject().value("new")});
    // Just the two changed fields: the untouched company name must not be listed, nor must any
    // other column.
    QCOMPARE(int(fields.size()), 2);
    QCOMPARE(fields.value("credit_limit").first.toDouble(), 500.0);
    QCOMPARE(fields.value("credit_limit").second.toDouble(), 800.0);
    QCOMPARE(fields.value("city").first.toString(), QStringLiteral("Muscat"));
    QCOMPARE(fields.value("city").second.toString(), QStringLiteral("Sohar"));
}

void ServerTeamTest::signInsAreRecorded()
{
    const qint64 before = newestChange();
    // The address exists and the password is wrong. The failed attempt is still recorded under
    // that user's id, as the expected list shows.
    QVERIFY(signIn(Account{m_manager.email, QStringLiteral("wrong-password-typed"), 0}, *m_server).isEmpty());
    // Here the password is right and the account is disabled, which must be recorded as a failed
    // sign-in too.
    QVERIFY(signIn(Account{m_disabled.email, m_disabled.password, 0}, *m_server).isEmpty());
    QVERIFY(!signIn(m_manager, *m_server).isEmpty());
    QStringList seen;
    for (const QJsonValue &value : changes(10)) {
        const QJsonObject record = value.toObject();
        if (record.value("id").toInteger() <= before)
            break;
        // The records arrive newest first; putting each one in front turns them back into the
        // order of the attempts.
        seen.prepend(QStringLiteral("%1 %2").arg(record.value("action").toString()).arg(record.value("user_id").toInteger()));
        // The test and the server run on the same machine, so the caller's address is the loopback
        // one.
        QCOMPARE(record.value("address").toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(!QJsonDocument(record).toJson().contains("wrong-password-typed"));
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("failed sign-in %1").arg(m_manager.id), QStringLiteral("failed sign-in %1").arg(m_disabled.id),
                                QStringLiteral("sign-in %1").arg(m_manager.id)}));
}

void ServerTeamTest::changesArePaged()
{
    // Needs at least five records in the company, three for this page and two for the next, which
    // the earlier writes provide.
    const QJsonArray newest = changes(3);
    QCOMPARE(int(newest.size()), 3);
    const qint64 third = newest.at(2).toObject().value("id").toInteger();
    QVERIFY(newest.at(0).toObject().value("id").toInteger() > newest.at(1).toObject().value("id").toInteger());
    QVERIFY(newest.at(1).toObject().value("id").toInteger() > third);
    // The last id of one page is the "before" of the next, and it is exclusive. With a page of 90,
    // 89 and 87, before=87 continues below 87, so no record is shown twice.
    const QJsonArray older = m_server->get(QStringLiteral("api/changes?dataid=%1&before=%2&limit=2").arg(m_own.dataId).arg(third)).array();
    QCOMPARE(int(older.size()), 2);
    QVERIFY(older.at(0).toObject().value("id").toInteger() < third);
    // Leaving the limit out must return as many records as asking for 500.
    QCOMPARE(int(m_server->get(QStringLiteral("api/changes?dataid=%1").arg(m_own.dataId)).array().size()), int(changes(500).size()));
    // The accepted range is 1 to 500. Values just outside it, negative ones and text are refused
    // with 400 instead of being cut to fit.
    for (const char *limit : {"0", "501", "ten", "-1"})
        QCOMPARE(m_server->get(QStringLiteral("api/changes?dataid=%1&limit=%2").arg(m_own.dataId, QLatin1String(limit))).status, 400);
}

void ServerTeamTest::noSecretInChangesOrLog()
{
    // Covers the newest 500 records, the most that one request can return.
    const QByteArray records = QJsonDocument(changes(500)).toJson();
    const QByteArray log = m_server->output();
    // Makes sure the search below has something to search: an empty or failed answer would contain
    // no secret either. The record comes from the password resets of earlier tests, so this
    // function can't pass when run alone.
    QVERIFY(records.contains("reset password"));
    for (const QString &secret : std::as_const(m_secrets)) {
        // A failure prints the secret that leaked, which is acceptable as they are all made up for
        // this run.
        QVERIFY2(!records.contains(secret.toUtf8()), qPrintable(secret));
        QVERIFY2(!log.contains(secret.toUtf8()), qPrintable(secret));
    }
    // Encoded Argon2 hashes begin with this text, so this catches a stored hash, which the search
    // for plain passwords would miss.
    QVERIFY(!records.contains("$argon2"));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
CREWMARK_TEST_GUILESS_MAIN(ServerTeamTest)
#include "tst_server_team.moc"
