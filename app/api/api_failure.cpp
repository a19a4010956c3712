#include "api/api_failure.h"

#include "net/http_client.h"
#include "net/reply_decoding.h"
#include "session/global.h"

#include <QJsonObject>

namespace {

// The error text of a JSON error body ({"error": "..."} or {"message": "..."}),
// empty when the body is not such an object.
QString serverErrorText(const net::HttpReply &reply)
{
    const net::ParsedJson parsed = net::parseJsonBody(reply.body, reply.contentType);
    if (!parsed.ok || !parsed.value.isObject())
        return {};
    const QJsonObject object = parsed.value.toObject();
    for (const QLatin1StringView key : {QLatin1StringView("error"), QLatin1StringView("message")}) {
        const QJsonValue v = object.value(key);
        if (v.isString() && !v.toString().trimmed().isEmpty())
            return v.toString().trimmed();
    }
    return {};
}

QString withDetail(const QString &sentence, const QString &detail)
{
    return detail.isEmpty() ? sentence + u'.' : sentence + QStringLiteral(" (") + detail + QStringLiteral(").");
}

} // namespace

QString ApiFailure::describe() const
{
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::NoAnswer:
        return withDetail(server.isEmpty() ? QStringLiteral("The server cannot be reached")
                                           : QStringLiteral("The server cannot be reached at ") + server,
                          detail);
    case Kind::TimedOut:
        return QStringLiteral("The server did not answer in time.");
    case Kind::HttpStatus:
        if (detail.isEmpty())
            return QStringLiteral("The server answered %1.").arg(status);
        return QStringLiteral("The server answered %1: %2").arg(status).arg(detail)
               + (detail.endsWith(u'.') ? QString() : QStringLiteral("."));
    case Kind::BadReply:
        return withDetail(QStringLiteral("The server's answer could not be read"), detail);
    }
    return {};
}

ApiFailure ApiFailure::fromReply(const net::HttpReply &reply)
{
    ApiFailure f;
    if (reply.timedOut) {
        f.kind = Kind::TimedOut;
        f.detail = reply.error;
    } else if (!reply.replied) {
        f.kind = Kind::NoAnswer;
        f.detail = reply.error;
        f.server = global::serverUrl.isEmpty() ? QStringLiteral("\"\"") : global::serverUrl;
    } else if (reply.status != 200) {
        f.kind = Kind::HttpStatus;
        f.status = reply.status;
        f.detail = serverErrorText(reply);
    }
    return f;
}

ApiFailure ApiFailure::badReply(const QString &detail)
{
    return ApiFailure{Kind::BadReply, 0, detail};
}
