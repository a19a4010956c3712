#include "http/http_reply.h"

#include "http/log.h"
#include "service/api_error.h"
#include "storage/storage_error.h"

#include <QJsonDocument>

namespace reply {

namespace {
constexpr const char *jsonType = "application/json; charset=utf-8";
}

namespace {
void send(httplib::Response &res, const QJsonDocument &document, int status)
{
    const QByteArray text = document.toJson(QJsonDocument::Compact);
    res.status = status;
    res.set_content(text.constData(), size_t(text.size()), jsonType); // one copy, large lists are megabytes
}
} // namespace

void json(httplib::Response &res, const QJsonObject &object, int status)
{
    send(res, QJsonDocument(object), status);
}

void json(httplib::Response &res, const QJsonArray &array, int status)
{
    send(res, QJsonDocument(array), status);
}

void jsonText(httplib::Response &res, const QByteArray &json, int status)
{
    res.status = status;
    res.set_content(json.constData(), size_t(json.size()), jsonType);
}

void text(httplib::Response &res, const QString &body, int status)
{
    res.status = status;
    res.set_content(body.toStdString(), "text/plain; charset=utf-8");
}

void error(httplib::Response &res, int status, const QString &message)
{
    json(res, QJsonObject{{QStringLiteral("error"), message}}, status);
}

httplib::Server::Handler guarded(std::function<void(const httplib::Request &, httplib::Response &)> handler,
                                 std::function<void()> afterStorageFailure)
{
    return [handler = std::move(handler), afterStorageFailure = std::move(afterStorageFailure)](const httplib::Request &req,
                                                                                               httplib::Response &res) {
        try {
            handler(req, res);
        } catch (const ApiError &e) {
            error(res, e.status(), e.message());
        } catch (const StorageError &e) {
            logLine(QStringLiteral("storage failure on %1 %2: %3")
                        .arg(QString::fromStdString(req.method), QString::fromStdString(req.path), QString::fromUtf8(e.what())));
            error(res, 500, QStringLiteral("storage failure"));
            if (afterStorageFailure)
                afterStorageFailure();
        } catch (const std::exception &e) {
            logLine(QStringLiteral("failure on %1 %2: %3")
                        .arg(QString::fromStdString(req.method), QString::fromStdString(req.path), QString::fromUtf8(e.what())));
            error(res, 500, QStringLiteral("internal error"));
        }
    };
}

} // namespace reply
