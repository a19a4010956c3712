#include "http/route_wrappers.h"

#include "http/request_input.h"
#include "repo/change_actor.h"
#include "service/api_error.h"
#include "service/session_service.h"
#include "storage/database.h"
#include "storage/request_writes.h"

#include <sodium.h>

using http::Request;
using http::Response;

namespace {

// Reads: the data id of the query "?dataid=".
reply::Handler readsOwnData(SessionService *sessions, ReadHandler handler)
{
    return [sessions, handler = std::move(handler)](const Request &req, Response &res) {
        const Company company = sessions->authorize(requestInput::authorization(req), req.param("dataid"));
        handler(req, res, company);
    };
}

// Writes: the data id of the header "x-dataid". The session is checked before
// the body is read.
reply::Handler writesOwnData(SessionService *sessions, DataHandler handler)
{
    return [sessions, handler = std::move(handler)](const Request &req, Response &res) {
        const auto value = req.header("x-dataid");
        const QString dataId = value ? QString::fromUtf8(value->data(), qsizetype(value->size())) : QString();
        sessions->authorize(requestInput::authorization(req), dataId,
                            value ? QStringLiteral("missing data id") : QStringLiteral("missing x-dataid header"));
        handler(req, res, dataId);
    };
}

// What a save request asks for, to tell a repeat from another request under
// the same Idempotency-Key: method, address and a hash of the body.
QString requestFingerprint(const Request &req)
{
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(req.body.data()), req.body.size(),
                       nullptr, 0);
    return QString::fromStdString(req.method + ' ' + req.target + ' ')
        + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
}

} // namespace

RouteWrappers::RouteWrappers(Database &database, SessionService &sessions, IdempotentSaves &saves)
    : m_database(&database)
    , m_sessions(&sessions)
    , m_saves(&saves)
{
}

reply::Handler RouteWrappers::guarded(reply::Handler handler) const
{
    Database *database = m_database;
    return reply::guarded([handler = std::move(handler)](const Request &req, Response &res) {
        RequestWrites::begin();
        ChangeActor::clear();
        handler(req, res);
    }, [database] { return database->recoverAfterFailure(); });
}

reply::Handler RouteWrappers::reads(ReadHandler handler) const
{
    return guarded(readsOwnData(m_sessions, std::move(handler)));
}

reply::Handler RouteWrappers::writes(DataHandler handler) const
{
    return guarded(writesOwnData(m_sessions, once(m_saves, std::move(handler))));
}

reply::Handler RouteWrappers::readsAsUser(UserHandler handler) const
{
    SessionService *sessions = m_sessions;
    return guarded([sessions, handler = std::move(handler)](const Request &req, Response &res) {
        handler(req, res, sessions->authorizeUser(requestInput::authorization(req), req.param("dataid")));
    });
}

reply::Handler RouteWrappers::writesAsUser(UserHandler handler) const
{
    SessionService *sessions = m_sessions;
    IdempotentSaves *saves = m_saves;
    return guarded([sessions, saves, handler = std::move(handler)](const Request &req, Response &res) {
        const auto value = req.header("x-dataid");
        const QString dataId = value ? QString::fromUtf8(value->data(), qsizetype(value->size())) : QString();
        const SignedIn user = sessions->authorizeUser(requestInput::authorization(req), dataId,
                                                      value ? QStringLiteral("missing data id") : QStringLiteral("missing x-dataid header"));
        once(saves, [&](const Request &r, Response &out, const QString &) { handler(r, out, user); })(req, res, dataId);
    });
}

reply::Handler RouteWrappers::writesOwn(UserHandler handler) const
{
    SessionService *sessions = m_sessions;
    IdempotentSaves *saves = m_saves;
    return guarded([sessions, saves, handler = std::move(handler)](const Request &req, Response &res) {
        const SignedIn user = sessions->authorizeSession(requestInput::authorization(req));
        once(saves, [&](const Request &r, Response &out, const QString &) { handler(r, out, user); })(req, res, user.company.dataId);
    });
}

DataHandler once(IdempotentSaves *saves, DataHandler handler, IdempotentSaves::Translation fromOtherForm)
{
    return [saves, handler = std::move(handler), fromOtherForm = std::move(fromOtherForm)](const Request &req, Response &res,
                                                                                         const QString &dataId) {
        const auto key = req.header("Idempotency-Key");
        if (!key) {
            handler(req, res, dataId);
            return;
        }
        if (!IdempotentSaves::isValidKey(*key))
            throw ApiError(400, QStringLiteral("header \"Idempotency-Key\" must be 1 to 255 visible ASCII characters"));
        const auto answer = saves->run(dataId, QString::fromLatin1(key->data(), qsizetype(key->size())), requestFingerprint(req), [&] {
            Response out;
            handler(req, out, dataId);
            return IdempotentSaves::Answer{out.status, out.contentType, out.body, false};
        }, fromOtherForm);
        res.status = answer.status;
        res.contentType = answer.contentType;
        res.body = answer.body;
        res.gzipBody.clear();
        if (answer.repeated)
            res.headers.emplace_back("Idempotent-Replayed", "true");
    };
}
