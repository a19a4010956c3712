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
    return requestForLog(req.method, req.path);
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

Handler guarded(Handler handler, std::function<bool()> afterStorageFailure)
{
    return [handler = std::move(handler), afterStorageFailure = std::move(afterStorageFailure)](const Request &req, Response &res) {
        for (int run = 1;; ++run) {
            try {
                handler(req, res);
                return;
            } catch (const ApiError &e) {
                error(res, e.status(), e.message());
                return;
            } catch (const StorageError &) {
                const bool again = afterStorageFailure && afterStorageFailure() && run == 1;
                logLine(QStringLiteral("storage failure on ") + where(req) + (again ? QStringLiteral(", running it once more") : QString()));
                if (again) {
                    res = {};
                    continue;
                }
                error(res, 500, QStringLiteral("storage failure"));
                return;
            } catch (const std::exception &) {
                logLine(QStringLiteral("failure on ") + where(req));
                error(res, 500, QStringLiteral("internal error"));
                return;
            }
        }
    };
}

} // namespace reply
