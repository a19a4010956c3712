// Sign-in and registration against the real server.

#include "raw_http.h"
#include "server_process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include "test_program.h"

// Drives real server processes over HTTP and judges them by their replies, their memory use, their
// log output and the files they leave on disk. One server and one registered owner, both set up in
// initTestCase, are shared by the tests, so accounts and counted failures stay behind for later
// tests. Tests that need other command-line options, or that use up a server-wide allowance, start
// a process of their own. Because failures are counted by caller address, many requests choose
// their own loopback address through RawRequest::from. QtTest runs the slots in the order they are
// declared.
class ServerAuthTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest finds a data function by its name, the test's name plus "_data", and runs the test
    // once for each row, so the two must be renamed together.
    void signIn_data();
    void signIn();
    void signInAnswersOnlyPublicUserKeys();
    void malformedSignInIsRefused_data();
    void malformedSignInIsRefused();
    void failuresSlowDownOnlyTheFailingCaller();
    void onlyATrustedProxyNamesTheCaller();
    void parallelGuessesAreCountedBeforeChecking();
    void fewPasswordHashesRunAtOnce();
    void wrongPasscodesSpendOneAllowance();
    void takenEmailsCannotBeSwept();
    void browserRequestsAreRefused_data();
    void browserRequestsAreRefused();
    void allowedHostNames();
    void registration_data();
    void registration();
    void refusedRegistrationCreatesNothing();
    void openRegistrationAddress();
    void noPasswordInDatabaseOrLogs();

private:
    // Owns the shared server process. Tests use it without a null check because initTestCase has
    // filled it by then.
    std::unique_ptr<ServerProcess> m_server;
    // The account most tests sign in with. It is set once in initTestCase; its data id, token and
    // password are read later, so no test should change the account behind it.
    Registration m_owner;
};

// QtTest calls this slot before all others and skips the rest when it fails, so a server that did
// not start is reported once, here, and not by every test.
void ServerAuthTest::initTestCase()
{
    CREWMARK_REQUIRE_SERVER_BACKEND();
    // A worker for each of the sixteen guesses sent at once below, so that all
    // of them reach the throttle together rather than queued behind the
    // password checks (a queued guess may rightly arrive after the wait).
    m_server = std::make_unique<ServerProcess>(QStringList{QStringLiteral("--threads"), QStringLiteral("16")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->failure()));
    // The e-mail is registered in mixed case on purpose: later rows sign in with another spelling
    // and expect this one back.
    m_owner = m_server->registerCompany(QStringLiteral("Harbour Manpower LLC"), QStringLiteral("Owner@Harbour.test"),
                                        QStringLiteral("s3cret 'quoted' pass"));
    QVERIFY2(m_owner.ok(), m_owner.reply.body.constData());
}

void ServerAuthTest::signIn_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("success");
    QTest::newRow("right password") << "Owner@Harbour.test" << "s3cret 'quoted' pass" << true;
    QTest::newRow("e-mail in other case, blanks around") << "  owner@HARBOUR.test " << "s3cret 'quoted' pass" << true;
    QTest::newRow("wrong password") << "Owner@Harbour.test" << "s3cret" << false;
    QTest::newRow("password in other case") << "Owner@Harbour.test" << "S3CRET 'QUOTED' PASS" << false;
    // An unknown e-mail must get the same message as a wrong password; otherwise the answer would
    // tell which addresses have an account.
    QTest::newRow("unknown e-mail") << "nobody@harbour.test" << "s3cret 'quoted' pass" << false;
    QTest::newRow("empty password") << "Owner@Harbour.test" << "" << false;
}

void ServerAuthTest::signIn()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, success);
    // Each row from a caller of its own: the failures of the rows before
    // would slow the owner's next sign-in down.
    static int caller = 20;
    RawRequest request{"POST", QStringLiteral("backend/api.php?action=login"), {{"Content-Type", "application/json"}},
                       QJsonDocument(QJsonObject{{"emailid", email}, {"password", password}}).toJson(QJsonDocument::Compact)};
    request.from = QHostAddress(QStringLiteral("127.0.0.%1").arg(caller++));
    const HttpReply reply = rawHttp(m_server->port(), request);
    // A refused sign-in is also answered with status 200; only "success" in the body tells the two
    // apart.
    QCOMPARE(reply.status, 200);
    const QJsonObject body = reply.object();
    QCOMPARE(body.value("success").toBool(), success);
    if (success) {
        const QJsonObject user = body.value("user").toObject();
        QCOMPARE(user.value("dataid").toString(), m_owner.dataId);
        // The expected value is the spelling used at registration, not the one sent, so the row in
        // other case proves that the stored e-mail is returned.
        QCOMPARE(user.value("emailid").toString(), QStringLiteral("Owner@Harbour.test"));
        QCOMPARE(user.value("companyname").toString(), QStringLiteral("Harbour Manpower LLC"));
        QCOMPARE(user.value("usertype").toInt(), 1);
    } else {
        QCOMPARE(body.value("message").toString(), QStringLiteral("Invalid email or password"));
        QVERIFY(!body.contains("user"));
    }
}

void ServerAuthTest::signInAnswersOnlyPublicUserKeys()
{
    const HttpReply reply = m_server->postJson(QStringLiteral("backend/api.php?action=login"),
                                               {{"emailid", m_owner.email}, {"password", m_owner.password}});
    const QJsonObject user = reply.object().value("user").toObject();
    QStringList keys = user.keys();
    keys.sort();
    // The whole list is compared, so a key added to the answer fails here until someone decides
    // that callers may see it.
    QCOMPARE(keys, (QStringList{"accesscode", "companyname", "dataid", "emailid", "firstname", "id", "lastname", "mobile", "token", "usertype"}));
    QCOMPARE(user.value("id").toInteger(), m_owner.userId);
    // These two search the raw body, not just the user object, so a hash or password placed
    // anywhere else in the answer is found as well. "s3cret" is the beginning of the owner's
    // password.
    QVERIFY(!reply.body.contains("argon2"));
    QVERIFY(!reply.body.contains("s3cret"));
}

// Each row pairs a body with a fragment of the error it must cause, so the reason for the refusal
// is checked along with the status.
void ServerAuthTest::malformedSignInIsRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("not JSON") << QByteArray("emailid=a&password=b") << "malformed JSON";
    QTest::newRow("array") << QByteArray("[1,2]") << "JSON object";
    QTest::newRow("no password") << QByteArray(R"({"emailid":"a@b.c"})") << "required";
    // A number is not turned into text: 1234 is refused even though "1234" would be readable as a
    // password.
    QTest::newRow("password a number") << QByteArray(R"({"emailid":"a@b.c","password":1234})") << "\"password\" must be a text";
}

void ServerAuthTest::malformedSignInIsRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, errorPart);
    const HttpReply reply = crewmark_test::httpRequest("POST", m_server->url("backend/api.php?action=login"), body,
                                                       {{"Content-Type", "application/json"}});
    // A body that cannot be understood gets 400, whereas a well-formed one with a wrong password
    // gets 200 and "success" false.
    QCOMPARE(reply.status, 400);
    QVERIFY2(reply.error().contains(errorPart), qPrintable(reply.error()));
}

namespace {

// Signs in from the loopback address given in `from`, which is what the server counts failures by.
// Only the JSON answer is returned; the HTTP status is dropped, so callers judge by "success" and
// "message".
QJsonObject signInAs(const ServerProcess &server, const QString &from, const QString &email, const QString &password)
{
    RawRequest request{"POST", QStringLiteral("backend/api.php?action=login"), {{"Content-Type", "application/json"}},
                       QJsonDocument(QJsonObject{{"emailid", email}, {"password", password}}).toJson(QJsonDocument::Compact)};
    request.from = QHostAddress(from);
    return rawHttp(server.port(), request).object();
}

// The same POST sent n times at once, each on a connection of its own.
QList<HttpReply> sendAtOnce(const QUrl &url, const QList<QByteArray> &bodies, const QByteArray &contentType)
{
    // One manager for each request, because a QNetworkAccessManager opens only a handful of
    // connections to the same host and would queue the rest. The managers also own their replies,
    // which therefore die when this list goes out of scope at the return.
    QList<std::shared_ptr<QNetworkAccessManager>> managers;
    QList<QNetworkReply *> replies;
    for (const QByteArray &body : bodies) {
        managers.append(std::make_shared<QNetworkAccessManager>());
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        // post() only starts the request. The traffic flows once the event loop runs in the wait
        // below, which is why all of them are under way together.
        replies.append(managers.last()->post(request, body));
    }
    // qWaitFor keeps the event loop running while it waits, for up to two minutes. A plain sleep
    // would let none of the requests proceed.
    const bool done = QTest::qWaitFor([&] {
        return std::all_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return r->isFinished(); });
    }, 120000);
    QList<HttpReply> result;
    for (QNetworkReply *r : replies) {
        HttpReply reply;
        // After a timeout every entry stays default-constructed, even for requests that did
        // finish, so the callers' status checks have to catch it. Otherwise status and body are
        // copied out here, before the managers delete the replies.
        if (done) {
            reply.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply.body = r->readAll();
        }
        // One entry is appended for each body, in the order of `bodies`, whatever order the
        // answers came in.
        result.append(reply);
    }
    return result;
}

// A figure of /proc/<pid>/status in KiB ("VmHWM", "VmRSS").
qint64 processMemoryKiB(qint64 pid, const QByteArray &field)
{
    // The file exists only where Linux's /proc is mounted and only while the process lives;
    // otherwise the result is -1.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon is part of the match, so a field whose name merely starts the same is not taken.
    // For "VmHWM:    12345 kB", mid(6) drops the name and colon, trimmed() leaves "12345 kB", and
    // the part before the blank gives 12345.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    // A missing field gives -1 as well, which the caller must rule out before subtracting two
    // readings.
    return -1;
}

// Compared word for word with the server's answer. It is what tells a caller who must wait from
// one whose password was checked and found wrong, since both get status 200.
const QString slowedMessage = QStringLiteral("Too many failed sign-in attempts. Please wait a moment and try again.");

} // namespace

void ServerAuthTest::failuresSlowDownOnlyTheFailingCaller()
{
    // A fresh account, so failures that other tests caused for the shared owner cannot shift the
    // count of three.
    const Registration victim = m_server->registerCompany();
    QVERIFY(victim.ok());
    const QString attacker = QStringLiteral("127.0.0.2");
    // Three failures; the README promises the wait from the fourth attempt on.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(signInAs(*m_server, attacker, victim.email, QStringLiteral("guess-%1").arg(i)).value("message").toString(),
                 QStringLiteral("Invalid email or password"));
    // The failing caller now waits, even with the right password, on the REST
    // address and through the gateway alike; the answer names no time.
    const QJsonObject slowed = signInAs(*m_server, attacker, victim.email, victim.password);
    // The password sent is the right one, so this refusal can only come from the wait.
    QCOMPARE(slowed.value("success").toBool(), false);
    QCOMPARE(slowed.value("message").toString(), slowedMessage);
    // The gateway takes its SQL as the form field "coder", so the text must be percent-encoded to
    // bring its blanks, quotes and equals signs through. The two-argument arg() fills both places
    // in one pass, so a "%1" inside the e-mail or password would not be replaced again.
    RawRequest viaGateway{"POST", QStringLiteral("backend/getdata.php"), {{"Content-Type", "application/x-www-form-urlencoded"}},
                          "coder=" + QUrl::toPercentEncoding(QStringLiteral("SELECT * FROM registrationdata WHERE LOWER(emailid) = "
                                                                            "LOWER('%1') AND password = '%2'").arg(victim.email, victim.password))};
    viaGateway.from = QHostAddress(attacker);
    const HttpReply gatewayReply = rawHttp(m_server->port(), viaGateway);
    QCOMPARE(gatewayReply.status, 200);
    // On this address a refused sign-in looks like a query that matched no row: status 200 with an
    // empty array and no message.
    QCOMPARE(gatewayReply.array().size(), 0);
    // The owner, calling from elsewhere, is not kept out; neither is another account.
    QCOMPARE(signInAs(*m_server, QStringLiteral("127.0.0.3"), victim.email, victim.password).value("success").toBool(), true);
    QCOMPARE(m_server->postJson(QStringLiteral("backend/api.php?action=login"),
                                {{"emailid", m_owner.email}, {"password", m_owner.password}}).object().value("success").toBool(), true);
    // Once the wait is over the failing caller may try again.
    QThread::msleep(2600);
    // The pause of 2.6 seconds has to outlast the wait earned by three failures. It also shows
    // that the two attempts refused meanwhile, one on each address, did not stretch the wait
    // beyond that.
    QCOMPARE(signInAs(*m_server, attacker, victim.email, victim.password).value("success").toBool(), true);
}

// Behind a load balancer (--trusted-proxy) every connection comes from it:
// the caller it names in X-Forwarded-For is who is slowed down, and its
// connections are not capped as one address's. Anyone else's header is
// ignored.
void ServerAuthTest::onlyATrustedProxyNamesTheCaller()
{
    ServerProcess behind({"--trusted-proxy", "127.0.0.5/32", "--max-connections-per-address", "2"});
    QVERIFY2(behind.isRunning(), qPrintable(behind.failure()));
    const Registration victim = behind.registerCompany();
    QVERIFY(victim.ok());
    // Sums up a sign-in as one string, "signed in" or the server's message, so each step below is
    // a single comparison. `peer` is the address the connection really comes from, `forwardedFor`
    // the one it claims to speak for.
    const auto signIn = [&](const char *peer, const QByteArray &forwardedFor, const QString &password) {
        RawRequest request{"POST", QStringLiteral("backend/api.php?action=login"), {{"Content-Type", "application/json"}},
                           QJsonDocument(QJsonObject{{"emailid", victim.email}, {"password", password}}).toJson(QJsonDocument::Compact)};
        // An empty value leaves the header out altogether rather than sending it empty.
        if (!forwardedFor.isEmpty())
            request.headers.append({"X-Forwarded-For", forwardedFor});
        request.from = QHostAddress(QString::fromLatin1(peer));
        const QJsonObject answer = rawHttp(behind.port(), request).object();
        return answer.value("success").toBool() ? QStringLiteral("signed in") : answer.value("message").toString();
    };
    const QString invalid = QStringLiteral("Invalid email or password");
    for (int i = 0; i < 3; ++i)
        QCOMPARE(signIn("127.0.0.5", "203.0.113.7", QStringLiteral("guess-%1").arg(i)), invalid);
    QCOMPARE(signIn("127.0.0.5", "203.0.113.7", victim.password), slowedMessage);
    // An entry the caller wrote before the proxy's own changes nothing.
    QCOMPARE(signIn("127.0.0.5", "198.51.100.1, 203.0.113.7", victim.password), slowedMessage);
    // Another caller behind the same proxy is not kept out.
    QCOMPARE(signIn("127.0.0.5", "203.0.113.8", victim.password), QStringLiteral("signed in"));
    // A peer that is no trusted proxy names nobody: its failures are its own,
    // whatever its header says.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(signIn("127.0.0.6", QByteArray("203.0.113.") + QByteArray::number(20 + i), QStringLiteral("guess-%1").arg(i)), invalid);
    QCOMPARE(signIn("127.0.0.6", "203.0.113.99", victim.password), slowedMessage);

    // The proxy holds more connections than one address may.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // The sockets stay in `held` until the test ends, so the third and fourth connections are
    // opened while two are already in use.
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        // Binding before connecting fixes the source address; without it the connection would not
        // come from the trusted proxy's address.
        QVERIFY(held.back()->bind(QHostAddress(QStringLiteral("127.0.0.5"))));
        held.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(behind.port()));
        QVERIFY(held.back()->waitForConnected(10000));
        // A connection can succeed in the system's queue before the server has looked at it, so a
        // whole request is sent and its answer awaited. HTTP/1.1 keeps the connection open
        // afterwards, and the request carries no token, hence the 401.
        held.back()->write("GET /api/clients?dataid=nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray head;
        // Reads until the status line is complete, since it may arrive in pieces, and gives up
        // after ten seconds without data.
        while (!head.contains("\r\n") && held.back()->waitForReadyRead(10000))
            head += held.back()->readAll();
        QVERIFY2(head.startsWith("HTTP/1.1 401"), head.constData());
    }
}

// Checking a password is slow. If a failure were counted only once its check had ended, all
// sixteen guesses could pass the throttle before the first one was counted, so an attempt must be
// counted before it is checked.
void ServerAuthTest::parallelGuessesAreCountedBeforeChecking()
{
    const Registration target = m_server->registerCompany();
    QVERIFY(target.ok());
    QList<QByteArray> guesses;
    for (int i = 0; i < 16; ++i)
        guesses.append(QJsonDocument(QJsonObject{{"emailid", target.email}, {"password", QStringLiteral("guess-%1").arg(i)}})
                           .toJson(QJsonDocument::Compact));
    // Sorts the answers by message alone; one that matches neither message raises neither counter.
    int checked = 0;
    int slowed = 0;
    for (const HttpReply &reply : sendAtOnce(m_server->url("backend/api.php?action=login"), guesses, "application/json")) {
        QCOMPARE(reply.status, 200);
        const QString message = reply.object().value("message").toString();
        if (message == QLatin1String("Invalid email or password"))
            ++checked;
        else if (message == slowedMessage)
            ++slowed;
    }
    // Three free failures, then the wait: no more than three of the sixteen
    // guesses reach a password check.
    QVERIFY2(checked <= 3, qPrintable(QString::number(checked)));
    // Makes sure no answer was of a third kind. With three guesses checked, for example, the other
    // thirteen must all carry the slow-down message.
    QCOMPARE(checked + slowed, 16);
}

// Judges the limit on simultaneous hashes from outside, by how far the server's peak memory rises
// while sixteen sign-ins arrive together.
void ServerAuthTest::fewPasswordHashesRunAtOnce()
{
    // Every check of a password holds 64 MiB while it runs: sixteen sign-ins
    // at once (distinct e-mails, so that none is slowed down) must not add up
    // to a gigabyte.
    const qint64 before = processMemoryKiB(m_server->pid(), "VmHWM");
    // VmHWM is the highest resident size the process has reached and does not fall when memory is
    // freed, so a short peak between the two readings still counts. The check also rules out the
    // -1 of a failed reading.
    QVERIFY(before > 0);
    QList<QByteArray> signIns;
    for (int i = 0; i < 16; ++i)
        signIns.append(QJsonDocument(QJsonObject{{"emailid", QStringLiteral("someone-%1@parallel.test").arg(i)}, {"password", "pw"}})
                           .toJson(QJsonDocument::Compact));
    int answered = 0;
    for (const HttpReply &reply : sendAtOnce(m_server->url("backend/api.php?action=login"), signIns, "application/json")) {
        // Both outcomes are allowed, because which sign-ins get a turn in time depends on the
        // speed of the machine.
        if (reply.status == 200) {
            QCOMPARE(reply.object().value("message").toString(), QStringLiteral("Invalid email or password"));
            ++answered;
        } else {
            // Waited too long for a turn: refused as busy, never as a wrong password.
            QCOMPARE(reply.status, 503);
            QVERIFY2(reply.error().contains("busy"), qPrintable(reply.error()));
        }
    }
    // Without a minimum, a server that turned everybody away as busy would pass the memory check
    // without hashing anything.
    QVERIFY(answered >= 4);
    const qint64 grown = processMemoryKiB(m_server->pid(), "VmHWM") - before;
    // The limit is 8 * 64 * 1024 = 524288 KiB, or 512 MiB, room for eight hashes at a time. All
    // sixteen together would need 1024 MiB.
    QVERIFY2(grown < 8 * 64 * 1024, qPrintable(QStringLiteral("peak grew by %1 MiB").arg(grown / 1024)));
}

// Uses a server of its own, because the passcode allowance is shared by all callers and, once
// spent, would make the shared server refuse the registrations of later tests.
void ServerAuthTest::wrongPasscodesSpendOneAllowance()
{
    ServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    // Only the caller, passcode and e-mail vary between calls; the other fields stay valid, so
    // they cannot be the reason for a refusal.
    const auto registerFrom = [&](int caller, const QString &passcode, const QString &email) {
        RawRequest request{"POST", QStringLiteral("backend/api.php?action=register"), {{"Content-Type", "application/json"}},
                           QJsonDocument(QJsonObject{{"emailid", email}, {"password", "pw-guess-1"}, {"firstname", "A"}, {"lastname", "B"},
                                                     {"companyname", "Guess Co"}, {"mobile", ""}, {"passcode", passcode}})
                               .toJson(QJsonDocument::Compact)};
        request.from = QHostAddress(QStringLiteral("127.0.0.%1").arg(caller));
        return rawHttp(server.port(), request);
    };
    // Wrong guesses from ever new addresses spend the same allowance; the
    // right code in between is accepted and costs nothing.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(registerFrom(10 + i, QStringLiteral("%1").arg(1000 + i), QStringLiteral("g%1@guess.test").arg(i)).status, 403);
    // Shows that a right code is free. Ten wrong guesses are allowed; if this one cost a point
    // too, the last guess of the next loop would be the eleventh and get 429 instead of 403.
    QCOMPARE(registerFrom(30, QStringLiteral("7342"), QStringLiteral("right@guess.test")).status, 200);
    for (int i = 5; i < 10; ++i)
        QCOMPARE(registerFrom(10 + i, QStringLiteral("%1").arg(1000 + i), QStringLiteral("g%1@guess.test").arg(i)).status, 403);
    // Spent: the next guess is refused before any comparison, whatever it is
    // and wherever it comes from, and creates nothing.
    const HttpReply spent = registerFrom(40, QStringLiteral("1010"), QStringLiteral("g10@guess.test"));
    QCOMPARE(spent.status, 429);
    QVERIFY2(spent.error().contains("try again later"), qPrintable(spent.error()));
    // Even the right code is refused now, so the answer no longer tells a right guess from a wrong
    // one.
    QCOMPARE(registerFrom(41, QStringLiteral("7342"), QStringLiteral("late@guess.test")).status, 429);
    // Sign-in is the way to see whether an account exists: the one refused with 429 must not,
    // while the one accepted between the wrong guesses must.
    QCOMPARE(server.postJson(QStringLiteral("backend/api.php?action=login"), {{"emailid", "late@guess.test"}, {"password", "pw-guess-1"}})
                 .object().value("success").toBool(), false);
    QCOMPARE(server.postJson(QStringLiteral("backend/api.php?action=login"), {{"emailid", "right@guess.test"}, {"password", "pw-guess-1"}})
                 .object().value("success").toBool(), true);
}

// With the right passcode, the answer for a taken e-mail tells that it has an
// account: one caller is slowed down after three such answers, and all
// callers together spend the server's passcode allowance with them.
void ServerAuthTest::takenEmailsCannotBeSwept()
{
    // Again a separate server, since this test spends the whole allowance. Creating the four
    // accounts below uses the right passcode and must cost nothing, or the counts at the end would
    // not come out.
    ServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    QStringList taken;
    for (int i = 0; i < 4; ++i) {
        const Registration account = server.registerCompany();
        QVERIFY2(account.ok(), account.reply.body.constData());
        taken << account.email;
    }
    // The passcode is right in every probe, so 409 means that the server has told the caller about
    // the account, and 429 that it has told nothing.
    const auto probe = [&](int caller, const QString &email) {
        RawRequest request{"POST", QStringLiteral("backend/api.php?action=register"), {{"Content-Type", "application/json"}},
                           QJsonDocument(QJsonObject{{"emailid", email}, {"password", "probe-pass-1"}, {"firstname", "A"},
                                                     {"lastname", "B"}, {"companyname", "Probe Co"}, {"mobile", ""}, {"passcode", "7342"}})
                               .toJson(QJsonDocument::Compact)};
        request.from = QHostAddress(QStringLiteral("127.0.0.%1").arg(caller));
        return rawHttp(server.port(), request);
    };
    for (int i = 0; i < 3; ++i)
        QCOMPARE(probe(2, taken.at(i)).status, 409);
    const HttpReply slowed = probe(2, taken.at(3));
    // Status 429 also stands for a spent allowance, so the text is checked to tell this slow-down
    // of a single caller apart from it.
    QCOMPARE(slowed.status, 429);
    QVERIFY2(slowed.error().contains("registration attempts"), qPrintable(slowed.error()));

    // From ever new addresses: the allowance (10, four of it spent above)
    // runs out, and then nobody learns anything.
    int told = 0;
    // Any status other than 409 and 429 is left out of both counters and shows up as a wrong total
    // below.
    int refused = 0;
    for (int i = 0; i < 21; ++i) {
        const HttpReply reply = probe(10 + i, taken.at(i % taken.size()));
        if (reply.status == 409)
            ++told;
        else if (reply.status == 429)
            ++refused;
    }
    QCOMPARE(told, 6);
    QCOMPARE(refused, 15);
    // An e-mail without an account gets the same 429, so the refusal does not give away which
    // addresses are taken.
    QCOMPARE(probe(40, QStringLiteral("fresh@probe.test")).status, 429);
}

// Each row sends one combination of headers a web page could cause or a plain client would send.
// An empty content type or origin means that the header is left out, not sent empty.
void ServerAuthTest::browserRequestsAreRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<QByteArray>("host"); // "" keeps 127.0.0.1:<port>
    QTest::addColumn<QString>("bodyKind"); // "signin", "insert", "none"
    QTest::addColumn<int>("status");

    const QByteArray json = "application/json";
    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray text = "text/plain";
    const QByteArray page = "https://jobs.example";
    // A page may send text/plain to another site without the browser asking that site first, so a
    // JSON body under this type must be refused by its type alone.
    QTest::newRow("sign-in as text/plain") << QByteArray("POST") << "backend/api.php?action=login" << text << QByteArray() << QByteArray() << "signin" << 415;
    QTest::newRow("sign-in without a type") << QByteArray("POST") << "backend/api.php?action=login" << QByteArray() << QByteArray() << QByteArray() << "signin" << 415;
    QTest::newRow("sign-in from a page") << QByteArray("POST") << "backend/api.php?action=login" << json << page << QByteArray() << "signin" << 403;
    // Browsers send the literal text "null" as Origin for pages whose origin they withhold, such
    // as sandboxed frames. It must count as a page, not as a missing header.
    QTest::newRow("sign-in, Origin null") << QByteArray("POST") << "backend/api.php?action=login" << json << QByteArray("null") << QByteArray() << "signin" << 403;
    QTest::newRow("sign-in to a foreign host") << QByteArray("POST") << "backend/api.php?action=login" << json << QByteArray() << QByteArray("jobs.example") << "signin" << 403;
    // Upper and lower case in the host name make no difference, and the port is not compared: this
    // row, the one with port 1 and the one without a port are all accepted.
    QTest::newRow("sign-in to localhost") << QByteArray("POST") << "backend/api.php?action=login" << json << QByteArray() << QByteArray("LocalHost:8470") << "signin" << 200;
    QTest::newRow("sign-in to [::1]") << QByteArray("POST") << "backend/api.php?action=login" << json << QByteArray() << QByteArray("[::1]:1") << "signin" << 200;
    QTest::newRow("sign-in to 127.0.0.1, no port") << QByteArray("POST") << "backend/api.php?action=login" << json << QByteArray() << QByteArray("127.0.0.1") << "signin" << 200;
    QTest::newRow("sign-in to a rebound name") << QByteArray("POST") << "backend/api.php?action=login" << json << QByteArray() << QByteArray("127.0.0.1.jobs.example:80") << "signin" << 403;
    QTest::newRow("gateway insert from a page") << QByteArray("POST") << "backend/getdatasid.php" << form << page << QByteArray() << "insert" << 403;
    QTest::newRow("gateway insert as text/plain") << QByteArray("POST") << "backend/getdatasid.php" << text << QByteArray() << QByteArray() << "insert" << 415;
    QTest::newRow("gateway sign-in as text/plain") << QByteArray("POST") << "backend/getdata.php" << text << QByteArray() << QByteArray() << "signin" << 415;
    QTest::newRow("gateway insert to a foreign host") << QByteArray("POST") << "backend/getdatasid.php" << form << QByteArray() << QByteArray("jobs.example") << "insert" << 403;
    // The same insert without an Origin header goes through, which proves that the refused rows
    // fail because of their headers and not because of the SQL.
    QTest::newRow("gateway insert as a form") << QByteArray("POST") << "backend/getdatasid.php" << form << QByteArray() << QByteArray() << "insert" << 200;
    // A path ending in "=" is completed with the owner's data id in the test, because that id is
    // not known when the rows are written.
    QTest::newRow("list from a page") << QByteArray("GET") << "api/labours?dataid=" << QByteArray() << page << QByteArray() << "none" << 403;
    // The answer is 403 and not 404: the origin is judged before the address is looked up, so a
    // page cannot find out which addresses exist.
    QTest::newRow("unknown address from a page") << QByteArray("GET") << "nothing/here" << QByteArray() << page << QByteArray() << "none" << 403;
}

void ServerAuthTest::browserRequestsAreRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, origin);
    QFETCH(QByteArray, host);
    QFETCH(QString, bodyKind);
    QFETCH(int, status);

    // Counts the owner's workers through the server itself, before and after the request, so an
    // insert that ran despite an error answer would be noticed.
    const auto workers = [&] { return m_server->get("api/labours?dataid=" + m_owner.dataId).array().size(); };
    const qsizetype workersBefore = workers();
    RawRequest request{method, path.endsWith('=') ? path + m_owner.dataId : path, {}, {}};
    // The owner's valid token goes with every row, so a refusal cannot be put down to missing
    // authorization.
    request.headers.append({"Authorization", "Bearer " + m_owner.token.toUtf8()});
    if (!contentType.isEmpty())
        request.headers.append({"Content-Type", contentType});
    if (!origin.isEmpty())
        request.headers.append({"Origin", origin});
    if (!host.isEmpty())
        request.headers.append({"Host", host});
    const QString signIn = QStringLiteral("SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('%1') AND password = '%2'")
                               .arg(m_owner.email, m_owner.password);
    // The data id is the prefix of the company's table names, so the statement aims at the owner's
    // own workers table. It lists eighteen columns with eighteen values.
    const QString insert = QStringLiteral("INSERT INTO `%1labours` (badge_no, first_name, last_name, nationality, trade_name, "
                                          "skill_level, mobile, passport_no, passport_expiry, national_id, id_expiry, visa_status, "
                                          "visa_expiry, hourly_cost_rate, hourly_billing_rate, camp_location, status, notes) VALUES "
                                          "('', 'Page', 'Visitor', '', '', '', '', '', '', '', '', '', '', 0, 0, '', 'Available', '')")
                               .arg(m_owner.dataId);
    // The body follows the path and not the content type, so a text/plain row still carries a
    // proper form body and differs from an accepted request in the header only. Rows of kind
    // "none" send no body.
    if (path.startsWith("backend/get"))
        request.body = "coder=" + QUrl::toPercentEncoding(bodyKind == "signin" ? signIn : insert);
    else if (bodyKind == "signin")
        request.body = QJsonDocument(QJsonObject{{"emailid", m_owner.email}, {"password", m_owner.password}}).toJson(QJsonDocument::Compact);

    const HttpReply reply = rawHttp(m_server->port(), request);
    QCOMPARE(reply.status, status);
    if (status != 200) {
        QVERIFY2(!reply.error().isEmpty(), reply.body.constData());
        // A refusal must not contain a token, even though the sign-in rows send the right
        // password.
        QVERIFY(!reply.body.contains("token"));
    }
    // One row adds a worker, the insert sent as a form. The accepted sign-ins and all the refused
    // rows must leave the count as it was.
    QCOMPARE(workers(), workersBefore + (status == 200 && bodyKind == "insert" ? 1 : 0));
}

void ServerAuthTest::allowedHostNames()
{
    // Names given replace the loopback names.
    ServerProcess named({QStringLiteral("--allowed-host"), QStringLiteral("crew.example"), QStringLiteral("--allowed-host"),
                         QStringLiteral("10.0.0.5")});
    QVERIFY2(named.isRunning(), qPrintable(named.failure()));
    // Signs in with an account that does not exist, as only the status matters: 200 means that the
    // host name was accepted and the sign-in merely failed, 403 that the name was refused.
    const auto statusFor = [](const ServerProcess &server, const QByteArray &host) {
        return rawHttp(server.port(), RawRequest{"POST", QStringLiteral("backend/api.php?action=login"),
                                                 {{"Content-Type", "application/json"}, {"Host", host}},
                                                 R"({"emailid":"a@b.test","password":"x"})"})
            .status;
    };
    QCOMPARE(statusFor(named, "CREW.example:8443"), 200);
    QCOMPARE(statusFor(named, "10.0.0.5"), 200);
    // The request still travels over loopback, yet the name is refused because it is not among
    // those given. The next line shows that a name which only begins with an allowed one does not
    // match either.
    QCOMPARE(statusFor(named, "127.0.0.1"), 403);
    QCOMPARE(statusFor(named, "crew.example.evil.test"), 403);
    // A server on every address, with no names given, answers to any name.
    ServerProcess everywhere({QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0")});
    QVERIFY2(everywhere.isRunning(), qPrintable(everywhere.failure()));
    // The same name is accepted here without having been listed.
    QCOMPARE(statusFor(everywhere, "crew.example"), 200);
}

// The rows run in this order on the shared server, and the first creates the account that the
// passcode rows name again. Wrong passcodes and taken e-mails spend that server's allowance of
// ten, so many more such rows could leave later registrations with 429.
void ServerAuthTest::registration_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorPart");
    const QJsonObject base{{"emailid", "new.owner@sohar.test"}, {"password", "pw-12345"}, {"firstname", "Salma"},
                           {"lastname", "Al-Hinai"}, {"companyname", "Sohar Crew Services"}, {"mobile", "+968 9555 1212"}};
    QJsonObject right = base;
    right.insert("passcode", "7342");
    QJsonObject wrong = base;
    wrong.insert("passcode", "1234");
    // The faulty variants start from `right` and take an e-mail of their own, so neither the
    // passcode nor a 409 for a taken address can hide the error under test.
    QJsonObject noCompany = right;
    noCompany.remove("companyname");
    noCompany.insert("emailid", "other@sohar.test");
    QJsonObject duplicate = right;
    duplicate.insert("emailid", "OWNER@harbour.test");
    QJsonObject notAnEmail = right;
    notAnEmail.insert("emailid", "not an email");
    QJsonObject shortPassword = right;
    shortPassword.insert("emailid", "short@sohar.test");
    shortPassword.insert("password", "pw-12");
    QJsonObject longName = right;
    longName.insert("emailid", "long@sohar.test");
    longName.insert("companyname", QString(4001, QLatin1Char('C')));

    QTest::newRow("passcode right") << "backend/api.php?action=register" << right << 200 << "";
    // This e-mail was registered by the row above, yet the answer is 403 and not 409: the passcode
    // is checked first, so without it nobody learns that the address is taken.
    QTest::newRow("passcode wrong") << "backend/api.php?action=register" << wrong << 403 << "passcode";
    QTest::newRow("passcode missing") << "backend/api.php?action=register" << base << 403 << "passcode";
    // This address asks for no passcode, so unless the server was started with open registration
    // it refuses everybody.
    QTest::newRow("open address, closed server") << "api/auth/register" << base << 403 << "closed";
    QTest::newRow("duplicate e-mail, other case") << "backend/api.php?action=register" << duplicate << 409 << "already exists";
    QTest::newRow("no company name") << "backend/api.php?action=register" << noCompany << 400 << "companyname";
    QTest::newRow("not an e-mail") << "backend/api.php?action=register" << notAnEmail << 400 << "e-mail";
    // "pw-12" has five characters where at least eight are needed.
    QTest::newRow("password of 5 characters") << "backend/api.php?action=register" << shortPassword << 400 << "at least 8";
    QTest::newRow("company name of 4001 characters") << "backend/api.php?action=register" << longName << 400 << "companyname";
}

void ServerAuthTest::registration()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, errorPart);
    const HttpReply reply = m_server->postJson(path, body);
    QCOMPARE(reply.status, status);
    if (status != 200) {
        QVERIFY2(reply.error().contains(errorPart), qPrintable(reply.error()));
        return;
    }
    const QJsonObject user = reply.object().value("user").toObject();
    QCOMPARE(reply.object().value("success").toBool(), true);
    // The id is "cm", twelve lower-case letters or digits and an underscore, fifteen characters in
    // all. The underscore separates it from the table name that follows, as in
    // "cmab12cd34ef56_labours".
    QVERIFY2(QRegularExpression("^cm[a-z0-9]{12}_$").match(user.value("dataid").toString()).hasMatch(),
             qPrintable(user.value("dataid").toString()));
    QCOMPARE(user.value("companyname").toString(), body.value("companyname").toString());
    QCOMPARE(user.value("firstname").toString(), QStringLiteral("Salma"));
    QVERIFY(user.value("id").toInteger() > 0);
    QVERIFY(!user.contains("password"));
    // The new company starts empty and the owner can sign in.
    QCOMPARE(m_server->get("api/labours?dataid=" + user.value("dataid").toString()).array().size(), 0);
    QCOMPARE(m_server->postJson(QStringLiteral("backend/api.php?action=login"),
                                {{"emailid", body.value("emailid")}, {"password", body.value("password")}}).object().value("success").toBool(), true);
}

// A refusal has to leave nothing behind: the sign-in fails because there is no account, and
// registering the same e-mail afterwards would be answered with 409 if any trace of it had been
// kept.
void ServerAuthTest::refusedRegistrationCreatesNothing()
{
    const QJsonObject wrong{{"emailid", "refused@nizwa.test"}, {"password", "pw-nizwa-1"}, {"companyname", "Nizwa Labour"}, {"passcode", "0000"}};
    QCOMPARE(m_server->postJson(QStringLiteral("backend/api.php?action=register"), wrong).status, 403);
    QCOMPARE(m_server->postJson(QStringLiteral("backend/api.php?action=login"),
                                {{"emailid", "refused@nizwa.test"}, {"password", "pw-nizwa-1"}}).object().value("success").toBool(), false);
    // The e-mail is still free.
    QVERIFY(m_server->registerCompany(QStringLiteral("Nizwa Labour"), QStringLiteral("refused@nizwa.test"), QStringLiteral("pw-nizwa-1")).ok());
}

void ServerAuthTest::openRegistrationAddress()
{
    // The option belongs to the whole process, so each setting is tried on a server of its own.
    // The request carries no passcode at all.
    ServerProcess open({QStringLiteral("--open-registration")});
    QVERIFY2(open.isRunning(), qPrintable(open.failure()));
    const HttpReply reply = open.postJson(QStringLiteral("api/auth/register"),
                                          {{"emailid", "open@reg.test"}, {"password", "pw-open-1"}, {"firstname", "Admin"},
                                           {"lastname", ""}, {"companyname", "Open Reg LLC"}, {"mobile", ""}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.object().value("success").toBool(), true);
    // A different passcode setting is what the passcode address checks.
    ServerProcess custom({QStringLiteral("--registration-passcode"), QStringLiteral("9911")});
    QVERIFY2(custom.isRunning(), qPrintable(custom.failure()));
    // The configured code replaces the usual one instead of being added to it, so 7342 no longer
    // works here while 9911 does.
    QCOMPARE(custom.registerCompany({}, {}, {}, QStringLiteral("7342")).reply.status, 403);
    QVERIFY(custom.registerCompany({}, {}, {}, QStringLiteral("9911")).ok());
}

void ServerAuthTest::noPasswordInDatabaseOrLogs()
{
    // An unusual text, so that finding it in a log or database file can only mean that this
    // password was written there.
    const QString password = QStringLiteral("Zebra-Quartz-9913");
    const Registration account = m_server->registerCompany(QStringLiteral("Quartz Crew"), QStringLiteral("quartz@crew.test"), password);
    QVERIFY(account.ok());
    QVERIFY(m_server->postJson(QStringLiteral("backend/api.php?action=login"), {{"emailid", account.email}, {"password", password}})
                .object().value("success").toBool());
    const QString signIn = QStringLiteral("SELECT * FROM registrationdata WHERE LOWER(emailid) = LOWER('quartz@crew.test') AND password = '%1'").arg(password);
    // The password goes through the gateway as well as the sign-in address, so both have had the
    // chance to log it before the output is searched. One row means that the sign-in was accepted.
    QCOMPARE(m_server->gateway(QStringLiteral("getdata.php"), signIn).array().size(), 1);

    const QByteArray logs = m_server->output();
    QVERIFY(!logs.contains(password.toUtf8()));
    QVERIFY(!logs.contains("$argon2"));
    // This table name occurs in the SQL just sent to the gateway, so its absence shows that the
    // statement, with the password in it, was not logged.
    QVERIFY(!logs.contains("registrationdata"));
    QVERIFY(!logs.contains(account.dataId.toUtf8()));

    if (ServerProcess::usesPostgres())
        return; // the file check is for the SQLite file
    // Every byte the database keeps on disk, write-ahead log included.
    QDirIterator files(m_server->temporaryPath(), QDir::Files);
    // Counts the files that were searched, because the loop would pass without a single check if
    // the folder were empty.
    int checked = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains(password.toUtf8()), qPrintable(file.fileName()));
        // Looks for the password in base64 too, so storing it merely encoded would not pass as
        // hashing it.
        QVERIFY2(!bytes.contains(password.toUtf8().toBase64()), qPrintable(file.fileName()));
        ++checked;
    }
    QVERIFY(checked >= 1);

    // What is kept is an Argon2id hash.
    {
        // The connection is named to keep it apart from the default one. The surrounding block
        // ends the life of `db` and `query` before removeDatabase(), which must not be called
        // while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(m_server->databaseFile());
        // The server still has this file open, so the test only reads it and cannot alter the data
        // under the running process.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The key column holds the e-mail in lower case, so it has to be looked up that way.
        QVERIFY(query.exec(QStringLiteral("SELECT password_hash FROM users WHERE email_key = 'quartz@crew.test'")));
        QVERIFY(query.next());
        // On failure only the first ten characters are printed, exactly the length of
        // "$argon2id$", so the rest of a stored value does not end up in the test output.
        QVERIFY2(query.value(0).toString().startsWith(QStringLiteral("$argon2id$")), qPrintable(query.value(0).toString().left(10)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
}

// The .moc file included after this line holds the meta-object code that Q_OBJECT needs when the
// class is declared in a .cpp file. It must come after the class, since it refers to its full
// declaration.
CREWMARK_TEST_GUILESS_MAIN(ServerAuthTest)
#include "tst_server_auth.moc"
