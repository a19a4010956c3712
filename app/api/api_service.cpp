#include "api/api_service.h"

#include <cmath>
#include <memory>
#include <optional>

#include <QJsonArray>
#include <QStringList>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "net/datas.h"
#include "session/global.h"
#include "models/record_fields.h"
#include "net/gateway_statements.h"
#include "net/http_client.h"
#include "net/idempotency_key.h"
#include "net/record_list.h"
#include "net/reply_decoding.h"

namespace {

constexpr int kSignInDeadlineMs = 8000;
constexpr int kRegisterDeadlineMs = 6000;
constexpr int kCollectionDeadlineMs = 4000;
// A save (a record, a mobilisation, a quotation, a posting) waits at most this
// long for its answer; its dialog shows progress meanwhile.
constexpr int kSaveDeadlineMs = 15000;
// The team and its change records: small lists, but read while the server may
// be hashing a password for another request.
constexpr int kTeamReadDeadlineMs = 8000;

const QString kInvalidCredentials = QStringLiteral("Invalid email or password");
const QString kRegistrationFailed =
    QStringLiteral("Could not complete registration. Check server connection.");

// "?dataid=" + the session's data id. A data id made by the server holds only
// letters, digits and "_", which percent-encoding leaves as they are; anything
// else cannot add query parameters or a fragment.
QString dataIdQuery()
{
    return QStringLiteral("?dataid=") + QString::fromLatin1(QUrl::toPercentEncoding(global::dataId));
}

net::HttpRequest jsonPost(const QString &path, const QByteArray &body, int deadlineMs)
{
    net::HttpRequest request;
    request.method = net::HttpRequest::Method::Post;
    request.url = global::serverUrl + path;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body;
    request.deadlineMs = deadlineMs;
    return request;
}

net::HttpRequest getRequest(const QString &pathAndQuery, int deadlineMs)
{
    net::HttpRequest request;
    request.url = global::serverUrl + pathAndQuery;
    request.deadlineMs = deadlineMs;
    return request;
}

QVariantMap failure(const QString &message)
{
    return QVariantMap{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}};
}

// Why a request got no HTTP reply, as the user reads it.
QString noReplyReason(const net::HttpReply &reply)
{
    if (reply.timedOut)
        return QStringLiteral("The server did not answer in time.");
    const QString where = QStringLiteral("The server cannot be reached at ")
                          + (global::serverUrl.isEmpty() ? QStringLiteral("\"\"") : global::serverUrl);
    return reply.error.isEmpty() ? where + u'.' : where + QStringLiteral(" (") + reply.error + QStringLiteral(").");
}

// The server's own words in a JSON answer ({"error": …} or {"message": …}), as a sentence; empty when none.
QString serverText(const QJsonObject &answer)
{
    for (const QLatin1StringView key : {QLatin1StringView("error"), QLatin1StringView("message")}) {
        const QString text = answer.value(key).toString().trimmed();
        if (!text.isEmpty())
            return QStringLiteral("The server said: ") + text + (text.endsWith(u'.') ? QString() : QStringLiteral("."));
    }
    return {};
}

// A reply other than 200: its status and the server's words.
QString statusReason(const net::HttpReply &reply)
{
    const net::ParsedJson parsed = net::parseJsonBody(reply.body, reply.contentType);
    const QString said = parsed.ok && parsed.value.isObject() ? serverText(parsed.value.toObject()) : QString();
    return said.isEmpty() ? QStringLiteral("The server answered %1.").arg(reply.status) : said;
}

// A failed registration: the fixed text, then what the server said or why it said nothing.
QVariantMap refused(const QString &reason)
{
    return failure(reason.isEmpty() ? kRegistrationFailed : kRegistrationFailed + u' ' + reason);
}

QVariantMap success(const QJsonObject &user)
{
    return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("user"), user.toVariantMap()}};
}

// A text value of the user object: the text, `fallback` when missing or null,
// and an error (false) for a value of another kind.
bool userText(const QJsonObject &user, const char *key, const QString &fallback, QString &out,
              QString &error)
{
    const QJsonValue v = user.value(QLatin1StringView(key));
    if (v.isNull() || v.isUndefined()) {
        out = fallback;
        return true;
    }
    if (!v.isString()) {
        error = QStringLiteral("\"%1\" of the user is not text").arg(QLatin1StringView(key));
        return false;
    }
    out = v.toString();
    return true;
}

// Fills the session store from a signed-in user, in the fixed order. A value
// of the wrong kind stops at that field (the ones before stay assigned).
bool assignSignedInUser(const QJsonObject &user, const QString &sentEmail, QString &error)
{
    QString text;
    global::userId = global::intParse(user.value(QStringLiteral("id")).toVariant());
    if (!userText(user, "emailid", sentEmail, text, error))
        return false;
    global::userEmail = text;
    global::userName = (fields::textForm(user.value(QStringLiteral("firstname"))) + u' '
                        + fields::textForm(user.value(QStringLiteral("lastname"))))
                           .trimmed();
    if (!userText(user, "companyname", QStringLiteral("Labour Agency"), text, error))
        return false;
    global::userCompany = text;
    if (!userText(user, "dataid", QStringLiteral("cmdemo_"), text, error))
        return false;
    global::dataId = text;
    if (!userText(user, "accesscode", global::registrationPasscode, text, error))
        return false;
    global::accessCode = text;
    global::userType = global::intParse(user.value(QStringLiteral("usertype")).toVariant());
    if (!userText(user, "token", QString(), text, error))
        return false;
    global::sessionToken = text;
    return true;
}

// A collection read over REST: the records, or why there are none.
template<typename Record>
QCoro::Task<ApiResult<QList<Record>>> restCollection(QString resource)
{
    const net::HttpReply reply =
        co_await net::send(getRequest(QStringLiteral("api/") + resource + dataIdQuery(), kCollectionDeadlineMs));
    ApiResult<QList<Record>> result;
    result.failure = ApiFailure::fromReply(reply);
    if (result.failure.failed())
        co_return result;
    std::optional<QList<Record>> records = co_await net::recordsFromJsonBodyAsync<Record>(reply.body, reply.contentType);
    if (records)
        result.value = std::move(*records);
    else
        result.failure = ApiFailure::badReply(QStringLiteral("not a JSON list of records"));
    co_return result;
}

// REST first, then the company table newest first through the gateway. When
// both fail the list is empty and the failure is the REST call's.
template<typename Record>
QCoro::Task<ApiResult<QList<Record>>> collectionWithGatewayFallback(QString resource)
{
    ApiResult<QList<Record>> result = co_await restCollection<Record>(resource);
    if (result.ok())
        co_return result;
    const std::optional<QString> select = statements::newestFirst(global::dataId, resource);
    if (!select)
        co_return result;
    std::optional<QList<Row>> rows = co_await datas::tryFetchRows(*select);
    if (!rows)
        co_return result;
    QFuture<QList<Record>> reading = net::recordsFromRowsAsync<Record>(std::move(*rows));
    result.value = co_await reading;
    result.failure = {};
    co_return result;
}

// A save's POST of JSON with "x-dataid" and the action's Idempotency-Key.
net::HttpRequest savePost(const QString &path, const QByteArray &json, const QByteArray &idempotencyKey)
{
    net::HttpRequest request = jsonPost(path, json, kSaveDeadlineMs);
    request.headers.append(qMakePair(QByteArray("x-dataid"), global::dataId.toUtf8()));
    request.headers.append(qMakePair(QByteArray(net::kIdempotencyKeyHeader), idempotencyKey));
    return request;
}

// POST of a record's JSON; a reply says saved (200) or why not. Without any
// reply (the server refused the connection or cannot be reached), the gateway
// insert, saved when the new id is > 0. Both carry the same Idempotency-Key: a
// REST save that was applied although its answer was lost is not inserted a
// second time. A server that took the request and did not answer by the
// deadline is not asked again: the save reports the time-out.
QCoro::Task<ApiFailure> saveRecord(QString resource, QByteArray json, std::optional<QString> insert)
{
    const QByteArray key = net::newIdempotencyKey();
    const net::HttpReply reply = co_await net::send(savePost(QStringLiteral("api/") + resource, json, key));
    const ApiFailure failure = ApiFailure::fromReply(reply);
    if (reply.replied || reply.timedOut || !insert)
        co_return failure;
    const QString id = co_await datas::datasid(*insert, key);
    if (global::intParse(id) > 0)
        co_return ApiFailure{};
    co_return failure;
}

// A JSON list of objects read with Record::fromJson, or why there is none.
template<typename Record>
QCoro::Task<ApiResult<QList<Record>>> objectList(QString pathAndQuery)
{
    const net::HttpReply reply = co_await net::send(getRequest(pathAndQuery, kTeamReadDeadlineMs));
    ApiResult<QList<Record>> result;
    result.failure = ApiFailure::fromReply(reply);
    if (result.failure.failed())
        co_return result;
    const net::ParsedJson parsed = net::parseJsonBody(reply.body, reply.contentType);
    if (!parsed.ok || !parsed.value.isArray()) {
        result.failure = ApiFailure::badReply(parsed.ok ? QStringLiteral("not a JSON list") : parsed.error);
        co_return result;
    }
    for (const QJsonValue &entry : parsed.value.toArray()) {
        if (!entry.isObject()) {
            result.value.clear();
            result.failure = ApiFailure::badReply(QStringLiteral("not a JSON list of objects"));
            co_return result;
        }
        result.value.append(Record::fromJson(entry.toObject()));
    }
    co_return result;
}

// A team save: POST of the body with "x-dataid" and a new Idempotency-Key;
// the reply's JSON object when it is 200.
QCoro::Task<ApiResult<QJsonObject>> teamPost(QString path, QByteArray json)
{
    const net::HttpReply reply = co_await net::send(savePost(path, json, net::newIdempotencyKey()));
    ApiResult<QJsonObject> result;
    result.failure = ApiFailure::fromReply(reply);
    if (!result.failure.failed()) {
        const net::ParsedJson parsed = net::parseJsonBody(reply.body, reply.contentType);
        if (parsed.ok && parsed.value.isObject())
            result.value = parsed.value.toObject();
    }
    co_return result;
}

QVariantList demoVisaAlerts()
{
    auto entry = [](const char *badge, const char *first, const char *last, const char *trade,
                    const char *expiry) {
        return QVariantMap{
            {QStringLiteral("badge_no"), QString::fromUtf8(badge)},
            {QStringLiteral("first_name"), QString::fromUtf8(first)},
            {QStringLiteral("last_name"), QString::fromUtf8(last)},
            {QStringLiteral("trade_name"), QString::fromUtf8(trade)},
            {QStringLiteral("visa_expiry"), QString::fromUtf8(expiry)},
            {QStringLiteral("status"), QStringLiteral("Available")},
        };
    };
    return QVariantList{
        entry("LB-1007", "Yusuf", "Talib", "General Helper", "2026-10-31"),
        entry("LB-1004", "Nabil", "Qadri", "Mason / Plasterer", "2026-11-15"),
    };
}

// The summary with the given counts; the money figures are the fixed ones.
QVariantMap dashboardSummary(int totalLabours, int deployedLabours, int availableLabours,
                             int benchUtilizationRate, int totalClients, const QVariantList &expiringVisas)
{
    return QVariantMap{
        {QStringLiteral("totalLabours"), totalLabours},
        {QStringLiteral("deployedLabours"), deployedLabours},
        {QStringLiteral("availableLabours"), availableLabours},
        {QStringLiteral("benchUtilizationRate"), benchUtilizationRate},
        {QStringLiteral("totalClients"), totalClients},
        {QStringLiteral("receivables"), 12050.0},
        {QStringLiteral("monthlyBilling"), 12050.0},
        {QStringLiteral("monthlyWages"), 3117.2},
        {QStringLiteral("netMargin"), 8932.8},
        {QStringLiteral("expiringVisasCount"), 2},
        {QStringLiteral("expiringVisas"), expiringVisas},
    };
}

// The summary built from the two gateway counts.
QCoro::Task<QVariantMap> countedDashboardSummary()
{
    int total = 0, deployed = 0, available = 0, clients = 0;
    if (const std::optional<QString> byStatus = statements::workersByStatus(global::dataId)) {
        const QList<Row> rows = co_await datas::fetchRows(*byStatus);
        for (const Row &row : rows) {
            const int c = fields::integer(row.value(QStringLiteral("c")));
            const QJsonValue status = row.value(QStringLiteral("status"));
            if (status == QJsonValue(QStringLiteral("Deployed")))
                deployed = c;
            else if (status == QJsonValue(QStringLiteral("Available")))
                available = c;
            total += c;
        }
    }
    if (const std::optional<QString> count = statements::clientCount(global::dataId)) {
        const QList<Row> rows = co_await datas::fetchRows(*count);
        if (!rows.isEmpty())
            clients = global::intParse(rows.first().value(QStringLiteral("c")).toVariant());
    }
    const int rate = total >= 1 ? int(std::lround(deployed * 100.0 / total)) : 67;
    co_return dashboardSummary(total >= 1 ? total : 12, deployed >= 1 ? deployed : 8,
                               available >= 1 ? available : 3, rate, clients >= 1 ? clients : 4,
                               demoVisaAlerts());
}

} // namespace

QCoro::Task<QVariantMap> ApiService::login(QString email, QString password)
{
    email = email.trimmed();
    password = password.trimmed();

    // Only named values enter an awaited call: no temporaries in the awaited expressions.
    const OrderedJsonObject body{{QStringLiteral("emailid"), email}, {QStringLiteral("password"), password}};
    net::HttpRequest request =
        jsonPost(QStringLiteral("backend/api.php?action=login"), body.toJson(), kSignInDeadlineMs);
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    const net::HttpReply reply = co_await net::send(request);

    if (reply.replied && reply.status == 200) {
        const net::ParsedJson parsed = net::parseJsonBody(reply.body, reply.contentType);
        if (parsed.ok && parsed.value.isObject()) {
            const QJsonObject answer = parsed.value.toObject();
            if (answer.value(QStringLiteral("success")) != QJsonValue(true)) {
                // A 200 reply is final: the gateway is not tried.
                const QJsonValue message = answer.value(QStringLiteral("message"));
                co_return failure(message.isNull() || message.isUndefined() ? kInvalidCredentials
                                                                            : fields::textForm(message));
            }
            const QJsonValue user = answer.value(QStringLiteral("user"));
            QString error;
            if (user.isObject() && assignSignedInUser(user.toObject(), email, error)) {
                co_await global::saveUserSetting();
                co_return success(user.toObject());
            }
        }
    }

    // The gateway path.
    const QString statement = statements::signIn(email, password);
    const datas::Reply rows = co_await datas::datas(statement);
    if (!reply.replied && !rows.replied)
        co_return failure(noReplyReason(reply)); // nothing answered: not a question of the password
    if (rows.status != 200)
        co_return failure(kInvalidCredentials);
    const net::ParsedJson parsed = net::parseJsonBody(rows.body, rows.contentType);
    if (!parsed.ok)
        co_return failure(QStringLiteral("Connection error: ") + parsed.error);
    if (!parsed.value.isArray() || parsed.value.toArray().isEmpty())
        co_return failure(kInvalidCredentials);
    const QJsonValue first = parsed.value.toArray().first();
    if (!first.isObject())
        co_return failure(QStringLiteral("Connection error: the user row is not an object"));
    QString error;
    if (!assignSignedInUser(first.toObject(), email, error))
        co_return failure(QStringLiteral("Connection error: ") + error);
    co_await global::saveUserSetting();
    co_return success(first.toObject());
}

QCoro::Task<QVariantMap> ApiService::registerCompany(QString companyName, QString email,
                                                     QString firstName, QString lastName,
                                                     QString mobile, QString password)
{
    OrderedJsonObject body{
        {QStringLiteral("emailid"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("firstname"), firstName},
        {QStringLiteral("lastname"), lastName},
        {QStringLiteral("companyname"), companyName},
        {QStringLiteral("mobile"), mobile},
    };
    // Only named values enter an awaited call: no temporaries in the awaited expressions.
    const net::HttpRequest first = jsonPost(QStringLiteral("api/auth/register"), body.toJson(), kRegisterDeadlineMs);
    net::HttpReply reply = co_await net::send(first);
    if (!reply.replied)
        co_return refused(noReplyReason(reply));   // no second address after a transport error
    if (reply.status != 200) {
        body.insert(QStringLiteral("passcode"), global::registrationPasscode);
        const net::HttpRequest second =
            jsonPost(QStringLiteral("backend/api.php?action=register"), body.toJson(), kRegisterDeadlineMs);
        reply = co_await net::send(second);
        if (!reply.replied)
            co_return refused(noReplyReason(reply));
        if (reply.status != 200)
            co_return refused(statusReason(reply));
    }

    const net::ParsedJson parsed = net::parseJsonBody(reply.body, reply.contentType);
    if (!parsed.ok || !parsed.value.isObject())
        co_return refused(QStringLiteral("The server's answer could not be read."));
    const QJsonObject answer = parsed.value.toObject();
    const QJsonValue userValue = answer.value(QStringLiteral("user"));
    if (answer.value(QStringLiteral("success")) != QJsonValue(true) || !userValue.isObject())
        co_return refused(serverText(answer));
    const QJsonObject user = userValue.toObject();

    QString text, error;
    const QString unreadable = QStringLiteral("The server's answer could not be read (%1).");
    global::userId = global::intParse(user.value(QStringLiteral("id")).toVariant());
    if (!userText(user, "emailid", email, text, error))
        co_return refused(unreadable.arg(error));
    global::userEmail = text;
    global::userName = (firstName + u' ' + lastName).trimmed();
    global::userCompany = companyName;
    if (!userText(user, "dataid", QStringLiteral("cmdemo_"), text, error))
        co_return refused(unreadable.arg(error));
    global::dataId = text;
    if (!userText(user, "accesscode", global::registrationPasscode, text, error))
        co_return refused(unreadable.arg(error));
    global::accessCode = text;
    global::userType = 1;
    if (!userText(user, "token", QString(), text, error))
        co_return failure(kRegistrationFailed);
    global::sessionToken = text;
    co_await global::saveUserSetting();
    co_return success(user);
}

QCoro::Task<> ApiService::logout()
{
    if (!global::sessionToken.isEmpty()) {
        net::HttpRequest request;
        request.method = net::HttpRequest::Method::Post;
        request.url = global::serverUrl + QStringLiteral("api/auth/logout");
        request.deadlineMs = kCollectionDeadlineMs;
        co_await net::send(request);
    }
    co_await global::clearUserSession();
    global::sessionToken.clear();
}

QCoro::Task<ApiResult<QList<Client>>> ApiService::getClients()
{
    co_return co_await collectionWithGatewayFallback<Client>(QStringLiteral("clients"));
}

QCoro::Task<ApiResult<QList<Labour>>> ApiService::getLabours()
{
    co_return co_await collectionWithGatewayFallback<Labour>(QStringLiteral("labours"));
}

QCoro::Task<ApiResult<QList<Deployment>>> ApiService::getDeployments()
{
    co_return co_await restCollection<Deployment>(QStringLiteral("deployments"));
}

QCoro::Task<ApiResult<QList<Invoice>>> ApiService::getInvoices()
{
    co_return co_await restCollection<Invoice>(QStringLiteral("invoices"));
}

QCoro::Task<ApiResult<QList<Timesheet>>> ApiService::getTimesheets()
{
    co_return co_await restCollection<Timesheet>(QStringLiteral("timesheets"));
}

QCoro::Task<ApiFailure> ApiService::saveClient(Client client)
{
    co_return co_await saveRecord(QStringLiteral("clients"), client.toJson().toJson(),
                                  statements::insertClient(global::dataId, client));
}

QCoro::Task<ApiFailure> ApiService::saveLabour(Labour labour)
{
    co_return co_await saveRecord(QStringLiteral("labours"), labour.toJson().toJson(),
                                  statements::insertLabour(global::dataId, labour));
}

QCoro::Task<ApiResult<QVariantMap>> ApiService::getDashboardSummary()
{
    const net::HttpReply reply = co_await net::send(
        getRequest(QStringLiteral("api/dashboard/summary") + dataIdQuery(), kCollectionDeadlineMs));
    ApiResult<QVariantMap> result;
    result.failure = ApiFailure::fromReply(reply);
    if (!result.failure.failed()) {
        // A summary of a large agency holds thousands of alerts: it is read
        // on the thread pool, away from the UI thread and its heap.
        struct Read {
            std::optional<QVariantMap> summary;
            QString error;
        };
        const QByteArray body = reply.body;
        const QByteArray type = reply.contentType;
        QFuture<std::shared_ptr<Read>> reading = QtConcurrent::run([body, type] {
            auto out = std::make_shared<Read>();
            const net::ParsedJson parsed = net::parseJsonBody(body, type);
            if (parsed.ok && parsed.value.isObject())
                out->summary = parsed.value.toObject().toVariantMap();
            else
                out->error = parsed.ok ? QStringLiteral("not a JSON object") : parsed.error;
            return out;
        });
        const std::shared_ptr<Read> read = co_await reading;
        if (read->summary) {
            result.value = std::move(*read->summary);
            co_return result;
        }
        result.failure = ApiFailure::badReply(read->error);
    }
    try {
        result.value = co_await countedDashboardSummary();
    } catch (...) {
        result.value = dashboardSummary(12, 8, 3, 67, 4, QVariantList{});
    }
    co_return result;
}

QCoro::Task<RestResult> ApiService::getJson(QString resourcePath)
{
    RestResult result;
    const net::HttpReply reply = co_await net::send(getRequest(resourcePath + dataIdQuery(), 0));
    result.replied = reply.replied;
    result.status = reply.status;
    result.error = reply.error;
    result.failure = ApiFailure::fromReply(reply);
    if (reply.replied && reply.status == 200) {
        const QByteArray body = reply.body;
        const QByteArray type = reply.contentType;
        QFuture<net::ParsedJson> parsing =
            QtConcurrent::run([body, type] { return net::parseJsonBody(body, type); });
        const net::ParsedJson parsed = co_await parsing;
        result.jsonOk = parsed.ok;
        result.json = parsed.value;
        result.error = parsed.error;
        if (!parsed.ok)
            result.failure = ApiFailure::badReply(parsed.error);
    }
    co_return result;
}

QCoro::Task<RestResult> ApiService::postJson(QString resourcePath, OrderedJsonObject body)
{
    const net::HttpReply reply = co_await net::send(savePost(resourcePath, body.toJson(), net::newIdempotencyKey()));
    RestResult result;
    result.replied = reply.replied;
    result.status = reply.status;
    result.error = reply.error;
    result.failure = ApiFailure::fromReply(reply);
    if (reply.replied && reply.status == 200) {
        // A small answer (what the action did): read here, on the UI thread.
        const net::ParsedJson parsed = net::parseJsonBody(reply.body, reply.contentType);
        result.jsonOk = parsed.ok;
        result.json = parsed.value;
    }
    co_return result;
}

QCoro::Task<ApiResult<QList<TeamMember>>> ApiService::getTeam()
{
    const QString path = QStringLiteral("api/users") + dataIdQuery();
    co_return co_await objectList<TeamMember>(path);
}

QCoro::Task<ApiResult<qint64>> ApiService::addManager(QString firstName, QString lastName, QString email,
                                                      QString password)
{
    const OrderedJsonObject body{
        {QStringLiteral("emailid"), email.trimmed()},
        {QStringLiteral("firstname"), firstName.trimmed()},
        {QStringLiteral("lastname"), lastName.trimmed()},
        {QStringLiteral("password"), password.trimmed()},
        {QStringLiteral("usertype"), 2},
    };
    const QString path = QStringLiteral("api/users");
    const QByteArray json = body.toJson();
    const ApiResult<QJsonObject> reply = co_await teamPost(path, json);
    ApiResult<qint64> result;
    result.failure = reply.failure;
    result.value = reply.value.value(QStringLiteral("id")).toInteger();
    co_return result;
}

QCoro::Task<ApiFailure> ApiService::setUserActive(qint64 id, bool active)
{
    const OrderedJsonObject body{{QStringLiteral("id"), id}};
    const QString path = active ? QStringLiteral("api/users/enable") : QStringLiteral("api/users/disable");
    const QByteArray json = body.toJson();
    const ApiResult<QJsonObject> reply = co_await teamPost(path, json);
    co_return reply.failure;
}

QCoro::Task<ApiFailure> ApiService::resetUserPassword(qint64 id, QString password)
{
    const OrderedJsonObject body{{QStringLiteral("id"), id}, {QStringLiteral("password"), password.trimmed()}};
    const QString path = QStringLiteral("api/users/password");
    const QByteArray json = body.toJson();
    const ApiResult<QJsonObject> reply = co_await teamPost(path, json);
    co_return reply.failure;
}

QCoro::Task<ApiFailure> ApiService::changeOwnPassword(QString current, QString password)
{
    const OrderedJsonObject body{{QStringLiteral("current"), current.trimmed()},
                                 {QStringLiteral("password"), password.trimmed()}};
    const QString path = QStringLiteral("api/auth/password");
    const QByteArray json = body.toJson();
    const ApiResult<QJsonObject> reply = co_await teamPost(path, json);
    co_return reply.failure;
}

QCoro::Task<ApiResult<QList<ChangeRecord>>> ApiService::getChanges(qint64 before, int limit)
{
    QString query = dataIdQuery() + QStringLiteral("&limit=") + QString::number(limit);
    if (before > 0)
        query += QStringLiteral("&before=") + QString::number(before);
    const QString path = QStringLiteral("api/changes") + query;
    co_return co_await objectList<ChangeRecord>(path);
}
