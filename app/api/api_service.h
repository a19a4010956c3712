#pragma once
// Every call a screen makes to the back end. Static operations only, no state:
// each call reads serverUrl, gatewayPrefix and dataId of the session store when
// it starts. No call throws; a failure is a value: the value the call's
// behaviour prescribes (an empty list, the fixed dashboard figures) together
// with an ApiFailure that says what happened, for the screen to show.
// UI thread only.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "api/api_failure.h"
#include "models/change_record.h"
#include "models/client.h"
#include "models/deployment.h"
#include "models/invoice.h"
#include "models/labour.h"
#include "models/team_member.h"
#include "models/timesheet.h"
#include "models/ordered_json.h"

// The outcome of a screen's own REST call (getJson / postJson).
struct RestResult {
    bool replied = false;   // an HTTP reply arrived (false: transport error, malformed address)
    int status = 0;
    bool jsonOk = false;    // status 200 and the body decoded and parsed as JSON
    QJsonValue json;        // the parsed body when jsonOk
    QString error;          // the transport, decoding or JSON error, if any
    ApiFailure failure;     // none exactly when ok() (and, for getJson, the body parsed)

    bool ok() const { return replied && status == 200; }
};

class ApiService {
public:
    ApiService() = delete;

    // --- Sign-in. Result map: "success" (bool) and either "user" (QVariantMap,
    // the user object as the server sent it) or "message" (text to show).
    // On success the session store is filled (sessionToken from the user's
    // "token") and saved (saveUserSetting).

    // email and password are trimmed. REST POST "backend/api.php?action=login"
    // (8 s); a 200 reply is final. Any other outcome: the gateway select on
    // "registrationdata". Messages: the server's message or "Invalid email or
    // password"; "Connection error: " + error for an unreadable gateway row.
    static QCoro::Task<QVariantMap> login(QString email, QString password);

    // The registration call (`register` is a C++ keyword). Arguments used
    // unchanged. REST POST "api/auth/register" (6 s); only after a non-200
    // reply, "backend/api.php?action=register" with "passcode" =
    // registrationPasscode (6 s). Failure message: "Could not complete
    // registration. Check server connection.". userType becomes 1.
    static QCoro::Task<QVariantMap> registerCompany(QString companyName, QString email,
                                                    QString firstName, QString lastName,
                                                    QString mobile, QString password);

    // Sign-out: POST "api/auth/logout" with the session's token (4 s) ends the
    // session on the server, whatever the answer; then clearUserSession, and
    // the token is forgotten in memory even if that clear fails.
    static QCoro::Task<> logout();

    // --- Collections: GET "api/<resource>?dataid=" + dataId, 4 s. A 200 JSON
    // array of objects becomes the records in the server's order; anything
    // else drops the whole list. Clients and workers then fall back to the
    // gateway select (newest first); the other three give an empty list.
    // The failure is the REST call's, unless the gateway gave the list.
    // Bodies are parsed on a worker thread.
    static QCoro::Task<ApiResult<QList<Client>>> getClients();
    static QCoro::Task<ApiResult<QList<Labour>>> getLabours();
    static QCoro::Task<ApiResult<QList<Deployment>>> getDeployments();
    static QCoro::Task<ApiResult<QList<Invoice>>> getInvoices();
    static QCoro::Task<ApiResult<QList<Timesheet>>> getTimesheets();

    // --- Saves: POST the record's toJson to "api/clients" / "api/labours" with
    // "x-dataid", 15 s. Any reply: saved exactly for status 200 (no
    // failure), otherwise the status and the server's reason. No answer by the
    // deadline: the time-out (nothing else is tried). No reply at all:
    // the gateway insert (the record's id is not sent); saved when its reply
    // read as an integer is > 0, otherwise the REST call's failure. Each call
    // is one action of the user: its requests carry one new Idempotency-Key.
    static QCoro::Task<ApiFailure> saveClient(Client client);
    static QCoro::Task<ApiFailure> saveLabour(Labour labour);

    // --- The company's team and its record of changes (the owner's; the
    // server answers 403 to anyone else). Reads: GET with "?dataid=", 8 s; a
    // 200 JSON array of objects becomes the list in the server's order,
    // anything else an empty list with the failure. Saves: POST JSON with
    // "x-dataid" and one new Idempotency-Key per call, 15 s; done exactly for
    // status 200, otherwise the status with the server's {"error": …} text
    // (e.g. 409 "an account with this e-mail already exists"). Passwords are
    // trimmed as the sign-in trims them, so the one set is the one that signs in.

    // GET "api/users": every user of the company, managers and owners.
    static QCoro::Task<ApiResult<QList<TeamMember>>> getTeam();
    // POST "api/users" {"emailid", "firstname", "lastname", "password", "usertype": 2};
    // names and e-mail trimmed. The new user's id on success.
    static QCoro::Task<ApiResult<qint64>> addManager(QString firstName, QString lastName, QString email,
                                                     QString password);
    // POST "api/users/disable" or "api/users/enable" {"id"}. A disabled user's
    // sessions end at once.
    static QCoro::Task<ApiFailure> setUserActive(qint64 id, bool active);
    // POST "api/users/password" {"id", "password"}: another user's new password;
    // their sessions end.
    static QCoro::Task<ApiFailure> resetUserPassword(qint64 id, QString password);
    // POST "api/auth/password" {"current", "password"}: the signed-in user's own
    // password. This session stays; the user's other sessions end.
    static QCoro::Task<ApiFailure> changeOwnPassword(QString current, QString password);
    // GET "api/changes": at most `limit` change records, newest first, of
    // those older than record `before` (0: the newest).
    static QCoro::Task<ApiResult<QList<ChangeRecord>>> getChanges(qint64 before, int limit);

    // --- Dashboard: GET "api/dashboard/summary?dataid=" (4 s); a 200 JSON
    // object is returned unchanged. Otherwise the summary built from the two
    // gateway counts with its replacement values and the two demo alerts,
    // with the REST call's failure.
    static QCoro::Task<ApiResult<QVariantMap>> getDashboardSummary();

    // --- A screen's own endpoints (REST conventions, no time-out).
    // GET serverUrl + resourcePath + "?dataid=" + dataId, no headers of its
    // own; a 200 body is decoded by its charset and parsed (off the UI thread).
    // Example: getJson("api/payroll").
    static QCoro::Task<RestResult> getJson(QString resourcePath);
    // POST serverUrl + resourcePath with "Content-Type: application/json",
    // "x-dataid: " + dataId and a new Idempotency-Key (each call is one action
    // of the user), body the object as UTF-8 JSON with its keys in order, 15 s
    // (a time-out is its failure). A 200 reply's JSON body is in json (jsonOk);
    // one that is not JSON is no failure of the save. Example:
    // postJson("api/deployments", body).
    static QCoro::Task<RestResult> postJson(QString resourcePath, OrderedJsonObject body);
};
