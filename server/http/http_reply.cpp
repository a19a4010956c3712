#include "http/http_reply.h"

#include "http/log.h"
#include "service/api_error.h"
#include "storage/storage_error.h"

#include <QJsonDocument>

namespace reply {

namespace {

constexpr const char *jsonType = "application/json; charset=utf-8";

QString where(const Request &req)
{
    return QString::fromStdString(req.method) + QLatin1Char(' ') + QString::fromStdString(req.path);
}

} // namespace

void json(Response &res, const QJsonObject &object, int status)
{
    jsonText(res, QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

void json(Response &res, const QJsonArray &array, int status)
{
    jsonText(res, QJsonDocument(array).toJson(QJsonDocument::Compact), status);
}

void jsonText(Response &res, const QByteArray &json, int status)
{
    res.status = status;
    res.contentType = jsonType;
    res.body = json; // shared, not copied: large lists are megabytes
    res.gzipBody.clear();
}

void list(Response &res, const ListReply &list)
{
    jsonText(res, list.json);
    res.gzipBody = list.gzip;
}

void text(Response &res, const QString &body, int status)
{
    res.status = status;
    res.contentType = "text/plain; charset=utf-8";
    res.body = body.toUtf8();
    res.gzipBody.clear();
}

void error(Response &res, int status, const QString &message)
{
    json(res, QJsonObject{{QStringLiteral("error"), message}}, status);
}

Handler guarded(Handler handler, std::function<void()> afterStorageFailure)
{
    return [handler = std::move(handler), afterStorageFailure = std::move(afterStorageFailure)](const Request &req, Response &res) {
        try {
            handler(req, res);
        } catch (const ApiError &e) {
            error(res, e.status(), e.message());
        } catch (const StorageError &) {
            logLine(QStringLiteral("storage failure on %1").arg(where(req)));
            error(res, 500, QStringLiteral("storage failure"));
            if (afterStorageFailure)
                afterStorageFailure();
        } catch (const std::exception &) {
            logLine(QStringLiteral("failure on %1").arg(where(req)));
            error(res, 500, QStringLiteral("internal error"));
        }
    };
}

} // namespace reply
