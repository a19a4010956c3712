#pragma once

// Starts the real crewmark-server for a test: on 127.0.0.1 with a free port and
// a fresh database of its own, stopped (and its database removed) when the
// object goes away. Plus small synchronous HTTP helpers for fixtures.
//
//   ServerProcess server({"--demo"});
//   QVERIFY2(server.isRunning(), qPrintable(server.failure()));
//   const auto company = server.registerCompany();
//   server.postJson("api/labours", {{"first_name", "Ravi"}}, company.dataId);
//   const QJsonArray workers = server.getJson("api/labours?dataid=" + company.dataId).array();
//
// Data requests need the session of a user of the company. The helpers send
// "Authorization: Bearer <token>" by themselves: the token of the company that
// the request names (the "dataid" query, the x-dataid value, the table of a
// gateway statement), kept from registerCompany() and signIn(); for the demo
// company of a server started with --demo, the demo owner signs in on first
// use. getAs(), postJsonAs() and gatewayAs() send the token given instead
// (none when empty). sessionTokenFor(serverUrl, dataId) signs the company's
// owner in afresh on a running server, for a client-side session
// (global::sessionToken): whatever a test does with that session (sign out)
// touches no other test's.
//
// The program is $CREWMARK_BIN_DIR/crewmark-server (crewmark_add_test sets the
// variable), so a test using this depends on the target crewmark-server.
//
// Backend: SQLite (a file in a temporary folder) unless the environment has
// CREWMARK_TEST_BACKEND=postgresql; then each server gets a new database with a
// random name on the cluster named by CREWMARK_TEST_PG_URL, dropped afterwards.
// backendProblem() tells a test why that backend cannot run (call it from
// initTestCase and fail or skip; requireBackend() does exactly that).
//
// Needs Qt6::Core, Qt6::Network and Qt6::Test.

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

namespace crewmark_test {

// One HTTP answer as received; status 0 when no answer came.
struct HttpReply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QString transportError;

    QJsonDocument document() const { return QJsonDocument::fromJson(body); }
    QJsonObject object() const { return document().object(); }
    QJsonArray array() const { return document().array(); }
    QString error() const { return object().value(QStringLiteral("error")).toString(); }
};

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// A synchronous request with a generous deadline over the whole exchange.
inline HttpReply httpRequest(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                             const Headers &headers = {}, int timeoutMs = 60000)
{
    QNetworkAccessManager manager;
    manager.setAutoDeleteReplies(false);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    HttpReply result;
    if (!reply->isFinished()) {
        reply->abort();
        result.transportError = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
        return result;
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (result.status == 0)
        result.transportError = reply->errorString();
    return result;
}

// A registered company and its owner.
struct Registration {
    QString dataId;
    QString email;
    QString password;
    qint64 userId = 0;
    QString token;   // the owner's session, opened by the registration
    HttpReply reply;
    bool ok() const { return !dataId.isEmpty(); }
};

class ServerProcess;

// The running servers of this test program by base address, for
// sessionTokenFor().
inline QHash<QString, ServerProcess *> &runningServers()
{
    static QHash<QString, ServerProcess *> servers;
    return servers;
}

class ServerProcess {
public:
    explicit ServerProcess(const QStringList &extraArguments = {}, int readyTimeoutMs = 90000)
    {
        m_arguments = extraArguments;
        if (!m_dir.isValid()) {
            m_failure = QStringLiteral("cannot create a temporary folder");
            return;
        }
        if (!prepareDatabase())
            return;
        start(readyTimeoutMs);
    }

    // A second server on this server's database (several servers behind one
    // load balancer). It does not remove the database when it goes.
    std::unique_ptr<ServerProcess> another(const QStringList &extraArguments = {}, int readyTimeoutMs = 90000) const
    {
        std::unique_ptr<ServerProcess> twin(new ServerProcess(SharedDatabase{}));
        twin->m_databaseUrl = m_databaseUrl;
        twin->m_databaseFile = m_databaseFile;
        twin->m_sessions = m_sessions; // the sessions live in the shared database
        twin->m_arguments = extraArguments;
        twin->start(readyTimeoutMs);
        return twin;
    }

    // A server on an existing SQLite file (a restored backup, say). It leaves
    // the file where it is when it goes.
    static std::unique_ptr<ServerProcess> onSqliteFile(const QString &file, const QStringList &extraArguments = {},
                                                       int readyTimeoutMs = 90000)
    {
        std::unique_ptr<ServerProcess> server(new ServerProcess(SharedDatabase{}));
        server->m_databaseFile = file;
        server->m_databaseUrl = QStringLiteral("sqlite:") + file;
        server->m_arguments = extraArguments;
        server->start(readyTimeoutMs);
        return server;
    }

    // On PostgreSQL: drops the server's database under it (with its open
    // connections), as a database that has gone away. False on SQLite.
    bool loseDatabase()
    {
        if (m_pgName.isEmpty())
            return false;
        dropDatabase();
        return true;
    }

    ~ServerProcess()
    {
        stop();
        dropDatabase();
    }

    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Why the selected backend cannot run here, or empty when it can.
    static QString backendProblem()
    {
        if (!usesPostgres())
            return {};
        if (qEnvironmentVariable("CREWMARK_TEST_PG_URL").isEmpty())
            return QStringLiteral("CREWMARK_TEST_PG_URL is not set (run the tests through scripts/test-services)");
        return {};
    }
    static bool usesPostgres()
    {
        return qEnvironmentVariable("CREWMARK_TEST_BACKEND") == QLatin1String("postgresql");
    }

    bool isRunning() const { return m_process && m_process->state() == QProcess::Running && m_port > 0; }
    QString failure() const { return m_failure; }
    int port() const { return m_port; }
    // http:// or, for a server given --tls-cert and --tls-key, https://.
    QString baseUrl() const { return QStringLiteral("%1://127.0.0.1:%2/").arg(m_scheme).arg(m_port); }
    QString databaseUrl() const { return m_databaseUrl; }
    // The SQLite file (empty on PostgreSQL).
    QString databaseFile() const { return m_databaseFile; }
    QString temporaryPath() const { return m_dir.path(); }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }

    // Everything the server printed so far (standard output and error).
    QByteArray output()
    {
        drain();
        return m_stdout + m_stderr;
    }

    // Stops the server with SIGTERM (SIGKILL after a grace period).
    void stop()
    {
        if (!m_process)
            return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(30000)) {
                m_process->kill();
                m_process->waitForFinished(10000);
            }
        }
        m_lastExitCode = m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
        drain();
        m_process.reset();
        forget();
        failOnSanitizerReport();
    }

    // How the last stop() ended: the exit code, or -1 after a crash or kill.
    int lastExitCode() const { return m_lastExitCode; }

    // Ends the server at once, as a crash would.
    void kill()
    {
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished(30000);
        drain();
        m_process.reset();
        forget();
        failOnSanitizerReport();
    }

    // In the sanitizer build, a fault the server's sanitizers reported ends
    // the test program with the report, whatever the test itself saw.
    void failOnSanitizerReport() const
    {
        for (const char *marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
            if (m_stderr.contains(marker))
                qFatal("crewmark-server reported a fault:\n%s", m_stderr.constData());
        }
    }

    // Starts the server again on the same database (a new port).
    bool restart(const QStringList &extraArguments = {}, int readyTimeoutMs = 90000)
    {
        stop();
        m_arguments = extraArguments;
        return start(readyTimeoutMs);
    }

    QUrl url(const QString &path) const { return QUrl(baseUrl() + path); }

    // GET with the token of the company that the "dataid" query names.
    HttpReply get(const QString &path) const { return getAs(path, tokenFor(queryDataId(path))); }
    HttpReply getJson(const QString &path) const { return get(path); }
    // GET with the given token (no Authorization header when empty).
    HttpReply getAs(const QString &path, const QString &token) const
    {
        return httpRequest("GET", url(path), {}, bearer(token));
    }

    // POST of a JSON object; with a data id, the header x-dataid carries it,
    // and the request carries that company's token.
    HttpReply postJson(const QString &path, const QJsonObject &body, const QString &dataId = {}) const
    {
        return postJsonAs(path, body, dataId, dataId.isNull() ? QString() : tokenFor(dataId));
    }
    HttpReply postJsonAs(const QString &path, const QJsonObject &body, const QString &dataId, const QString &token) const
    {
        Headers headers{{"Content-Type", "application/json"}};
        if (!dataId.isNull())
            headers.append({"x-dataid", dataId.toUtf8()});
        headers += bearer(token);
        return httpRequest("POST", url(path), QJsonDocument(body).toJson(QJsonDocument::Compact), headers);
    }

    // POST of a form with one field, as the SQL gateway is called.
    HttpReply postForm(const QString &path, const QString &field, const QString &value, const QString &token = {}) const
    {
        const QByteArray form = QUrl::toPercentEncoding(field) + '=' + QUrl::toPercentEncoding(value);
        return httpRequest("POST", url(path), form,
                           Headers{{"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"}} + bearer(token));
    }
    // A gateway statement, with the token of the company whose table it names.
    HttpReply gateway(const QString &endpoint, const QString &statement) const
    {
        return gatewayAs(endpoint, statement, tokenFor(statementDataId(statement)));
    }
    HttpReply gatewayAs(const QString &endpoint, const QString &statement, const QString &token) const
    {
        return postForm(QStringLiteral("backend/") + endpoint, QStringLiteral("coder"), statement, token);
    }

    // Signs the user in over REST; the new session's token, or empty. The
    // helpers use it for the user's company from now on.
    QString signIn(const QString &email, const QString &password) const
    {
        const auto [dataId, token] = openSession(email, password);
        if (!token.isEmpty()) {
            m_sessions->tokens.insert(dataId, token);
            m_sessions->accounts.insert(dataId, {email, password});
        }
        return token;
    }

    // A new session of the company's owner (registered here, or the demo
    // owner of a --demo server), apart from the one the helpers use; empty
    // when the owner is not known.
    QString newSessionFor(const QString &dataId) const
    {
        auto account = m_sessions->accounts.value(dataId);
        if (account.first.isEmpty() && dataId == QLatin1String("cmdemo_") && isRunning())
            account = demoAccount();
        if (account.first.isEmpty())
            return {};
        return openSession(account.first, account.second).second;
    }

    // The token the helpers send for a company: the one kept for it, else (the
    // demo company of a --demo server) the demo owner's new session; empty
    // when there is none.
    QString tokenFor(const QString &dataId) const
    {
        if (dataId.isEmpty())
            return {};
        const auto kept = m_sessions->tokens.constFind(dataId);
        if (kept != m_sessions->tokens.constEnd())
            return *kept;
        if (dataId == QLatin1String("cmdemo_") && isRunning()) {
            const auto [email, password] = demoAccount();
            if (!email.isEmpty())
                return signIn(email, password);
        }
        return {};
    }

    // Registers a new company through the passcode address. Empty values get
    // unique defaults; the passcode defaults to the server's default.
    Registration registerCompany(const QString &companyName = {}, QString email = {}, QString password = {},
                                 const QString &passcode = QStringLiteral("7342")) const
    {
        const QString tag = QString::number(QRandomGenerator::global()->generate64(), 36);
        if (email.isEmpty())
            email = QStringLiteral("owner-%1@example.test").arg(tag);
        if (password.isEmpty())
            password = QStringLiteral("pw-%1").arg(tag);
        Registration result;
        result.email = email;
        result.password = password;
        result.reply = postJson(QStringLiteral("backend/api.php?action=register"),
                                QJsonObject{{"emailid", email}, {"password", password}, {"firstname", "Test"},
                                            {"lastname", "Owner"},
                                            {"companyname", companyName.isEmpty() ? QStringLiteral("Agency %1").arg(tag) : companyName},
                                            {"mobile", "+968 9000 0000"}, {"passcode", passcode}},
                                QString());
        const QJsonObject user = result.reply.object().value(QStringLiteral("user")).toObject();
        if (result.reply.status == 200 && result.reply.object().value(QStringLiteral("success")).toBool()) {
            result.dataId = user.value(QStringLiteral("dataid")).toString();
            result.userId = user.value(QStringLiteral("id")).toInteger();
            result.token = user.value(QStringLiteral("token")).toString();
            m_sessions->tokens.insert(result.dataId, result.token);
            m_sessions->accounts.insert(result.dataId, {email, password});
        }
        return result;
    }

private:
    struct SharedDatabase {};
    explicit ServerProcess(SharedDatabase) {}

    // The tokens of the companies' sessions, shared by the servers of one database.
    struct Sessions {
        QHash<QString, QString> tokens; // data id -> token
        QHash<QString, std::pair<QString, QString>> accounts; // data id -> the owner's e-mail and password
    };

    // A REST sign-in: the user's data id and the new session's token (empty on failure).
    std::pair<QString, QString> openSession(const QString &email, const QString &password) const
    {
        const HttpReply reply = postJson(QStringLiteral("backend/api.php?action=login"),
                                         QJsonObject{{"emailid", email}, {"password", password}});
        const QJsonObject user = reply.object().value(QStringLiteral("user")).toObject();
        return {user.value(QStringLiteral("dataid")).toString(), user.value(QStringLiteral("token")).toString()};
    }

    static Headers bearer(const QString &token)
    {
        if (token.isEmpty())
            return {};
        return {{"Authorization", "Bearer " + token.toUtf8()}};
    }

    static QString queryDataId(const QString &path)
    {
        const qsizetype question = path.indexOf(QLatin1Char('?'));
        if (question < 0)
            return {};
        return QUrlQuery(path.mid(question + 1)).queryItemValue(QStringLiteral("dataid"), QUrl::FullyDecoded);
    }

    // The data id of a gateway statement's table: "`<id>clients`" or "`<id>labours`".
    static QString statementDataId(const QString &statement)
    {
        static const QRegularExpression table(QStringLiteral("`([^`]*)(clients|labours)`"));
        const QRegularExpressionMatch match = table.match(statement);
        return match.hasMatch() ? match.captured(1) : QString();
    }

    // The demo owner's e-mail and password, as the server printed them or
    // --demo-password gave them (empty without --demo).
    std::pair<QString, QString> demoAccount() const
    {
        if (!m_arguments.contains(QStringLiteral("--demo")))
            return {};
        const QString printed = QString::fromUtf8(m_stdout);
        const QRegularExpressionMatch email = QRegularExpression(QStringLiteral("sign in as (\\S+)")).match(printed);
        if (!email.hasMatch())
            return {};
        const qsizetype option = m_arguments.indexOf(QStringLiteral("--demo-password"));
        if (option >= 0 && option + 1 < m_arguments.size())
            return {email.captured(1), m_arguments.at(option + 1)};
        const QRegularExpressionMatch password = QRegularExpression(QStringLiteral("with password (\\S+)")).match(printed);
        return {email.captured(1), password.hasMatch() ? password.captured(1) : QStringLiteral("crewmark-demo")};
    }

    void forget()
    {
        if (m_port > 0 && runningServers().value(baseUrl()) == this)
            runningServers().remove(baseUrl());
        m_port = 0;
    }

    static QString serverProgram()
    {
        const QString dir = qEnvironmentVariable("CREWMARK_BIN_DIR");
        return (dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin") : dir)
            + QStringLiteral("/crewmark-server");
    }

    bool prepareDatabase()
    {
        if (!usesPostgres()) {
            m_databaseFile = m_dir.filePath(QStringLiteral("crewmark.sqlite"));
            m_databaseUrl = QStringLiteral("sqlite:") + m_databaseFile;
            return true;
        }
        const QString problem = backendProblem();
        if (!problem.isEmpty()) {
            m_failure = problem;
            return false;
        }
        m_adminUrl = qEnvironmentVariable("CREWMARK_TEST_PG_URL");
        m_pgName = QStringLiteral("crewmark_test_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
        if (!psql(QStringLiteral("CREATE DATABASE %1").arg(m_pgName))) {
            m_pgName.clear();
            return false;
        }
        QUrl url(m_adminUrl);
        url.setPath(QLatin1Char('/') + m_pgName);
        m_databaseUrl = url.toString();
        return true;
    }

    void dropDatabase()
    {
        if (m_pgName.isEmpty())
            return;
        psql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        m_pgName.clear();
    }

    bool psql(const QString &statement)
    {
        QProcess process;
        process.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                                QStringLiteral("ON_ERROR_STOP=1"), m_adminUrl, QStringLiteral("-c"), statement});
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            m_failure = QStringLiteral("psql failed: %1 %2").arg(QString::fromLocal8Bit(process.readAllStandardError()), process.errorString());
            return false;
        }
        return true;
    }

    bool start(int readyTimeoutMs)
    {
        m_failure.clear();
        m_process = std::make_unique<QProcess>();
        QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--database"), m_databaseUrl};
        arguments += m_arguments;
        m_process->start(serverProgram(), arguments);
        if (!m_process->waitForStarted(30000)) {
            m_failure = QStringLiteral("cannot start %1: %2").arg(serverProgram(), m_process->errorString());
            m_process.reset();
            return false;
        }
        const qsizetype from = m_stdout.size(); // earlier runs' output stays, but is not this run's
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < readyTimeoutMs) {
            m_process->waitForReadyRead(200);
            drain();
            const qsizetype at = m_stdout.indexOf("listening on http", from); // http:// or https://
            if (at >= 0) {
                const qsizetype end = m_stdout.indexOf('\n', at);
                if (end > at) {
                    const QUrl ready(QString::fromUtf8(m_stdout.mid(at + 13, end - at - 13)).trimmed());
                    m_scheme = ready.scheme();
                    m_port = ready.port();
                    if (m_port > 0)
                        runningServers().insert(baseUrl(), this);
                    return m_port > 0;
                }
            }
            if (m_process->state() == QProcess::NotRunning) {
                m_failure = QStringLiteral("crewmark-server exited: %1").arg(QString::fromUtf8(m_stderr));
                return false;
            }
        }
        m_failure = QStringLiteral("crewmark-server was not ready within %1 ms").arg(readyTimeoutMs);
        return false;
    }

    void drain()
    {
        if (!m_process)
            return;
        m_stdout += m_process->readAllStandardOutput();
        m_stderr += m_process->readAllStandardError();
    }

    QTemporaryDir m_dir;
    QStringList m_arguments;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QString m_failure;
    QString m_databaseUrl;
    QString m_databaseFile;
    QString m_adminUrl;
    QString m_pgName;
    QString m_scheme = QStringLiteral("http");
    int m_port = 0;
    int m_lastExitCode = -1;
    std::shared_ptr<Sessions> m_sessions = std::make_shared<Sessions>();
};

// A new session of the company's owner on the running test server at
// serverUrl (see ServerProcess::newSessionFor); empty when there is none.
inline QString sessionTokenFor(const QString &serverUrl, const QString &dataId)
{
    const ServerProcess *server = runningServers().value(serverUrl);
    return server ? server->newSessionFor(dataId) : QString();
}

// For initTestCase: fails when the backend cannot run under CI=true, skips
// otherwise.
#define CREWMARK_REQUIRE_SERVER_BACKEND()                                                                  \
    do {                                                                                                   \
        const QString problem_ = crewmark_test::ServerProcess::backendProblem();                           \
        if (!problem_.isEmpty()) {                                                                         \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                      \
                QFAIL(qPrintable(problem_));                                                               \
            QSKIP(qPrintable(problem_));                                                                   \
        }                                                                                                  \
    } while (false)

} // namespace crewmark_test

using crewmark_test::HttpReply;
using crewmark_test::Registration;
using crewmark_test::ServerProcess;
