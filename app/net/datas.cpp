#include "net/datas.h"

#include <QCoro/QCoroFuture>

#include <optional>

#include <QUrl>

#include "session/global.h"
#include "net/http_client.h"
#include "net/idempotency_key.h"
#include "net/record_list.h"
#include "net/reply_decoding.h"

namespace datas {

namespace {

constexpr int kAttemptDeadlineMs = 8000;

net::HttpRequest gatewayPost(const QString &url, const QString &trimmedSql, const QByteArray &idempotencyKey)
{
    net::HttpRequest request;
    request.method = net::HttpRequest::Method::Post;
    request.url = url;
    request.headers = {
        {"Accept", "application/json"},
        {"Access-Control-Allow-Origin", "*"},
        {"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
    };
    if (!idempotencyKey.isEmpty())
        request.headers.append({net::kIdempotencyKeyHeader, idempotencyKey});
    request.body = "coder=" + QUrl::toPercentEncoding(trimmedSql);
    request.deadlineMs = kAttemptDeadlineMs;
    return request;
}

// The attempt sequence shared by both endpoints; nothing when every attempt
// ended without a reply. idempotencyKey (inserts): sent with every attempt.
QCoro::Task<std::optional<net::HttpReply>> post(QString endpoint, QString sql, QByteArray idempotencyKey = {})
{
    const QString trimmed = sql.trimmed();
    const QString first = global::serverUrl + global::gatewayPrefix + endpoint;
    const QString fallback = global::serverUrl + QStringLiteral("backend/") + endpoint;

    net::HttpReply reply = co_await net::send(gatewayPost(first, trimmed, idempotencyKey));
    if (reply.replied) {
        if (reply.status == 200)
            co_return reply;
        reply = co_await net::send(gatewayPost(fallback, trimmed, idempotencyKey));
        if (reply.replied)
            co_return reply;   // final whatever its status
    }
    reply = co_await net::send(gatewayPost(fallback, trimmed, idempotencyKey));
    if (reply.replied)
        co_return reply;
    co_return std::nullopt;
}

} // namespace

QCoro::Task<Reply> datas(QString sql)
{
    const std::optional<net::HttpReply> reply = co_await post(QStringLiteral("getdata.php"), sql);
    if (!reply)
        co_return Reply{};
    co_return Reply{reply->status, reply->contentType, reply->body, true};
}

QCoro::Task<std::optional<QList<Row>>> tryFetchRows(QString sql)
{
    const Reply reply = co_await datas(sql);
    if (reply.status != 200)
        co_return std::nullopt;
    co_return co_await net::rowsFromJsonBodyAsync(reply.body, reply.contentType);
}

QCoro::Task<QList<Row>> fetchRows(QString sql)
{
    const std::optional<QList<Row>> rows = co_await tryFetchRows(sql);
    co_return rows.value_or(QList<Row>{});
}

QCoro::Task<QString> datasid(QString sql, QByteArray idempotencyKey)
{
    if (idempotencyKey.isEmpty())
        idempotencyKey = net::newIdempotencyKey();
    const std::optional<net::HttpReply> reply = co_await post(QStringLiteral("getdatasid.php"), sql, idempotencyKey);
    if (!reply)
        co_return QStringLiteral("0");
    const net::DecodedText text = net::decodeBody(reply->body, reply->contentType);
    if (!text.ok)
        co_return QStringLiteral("0");
    co_return text.text.trimmed();
}

} // namespace datas
