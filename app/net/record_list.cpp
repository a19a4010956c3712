#include "record_list.h"

#include "reply_decoding.h"

namespace net {

std::optional<QList<QJsonObject>> rowsFromJsonBody(const QByteArray &body, const QByteArray &contentType)
{
    ParsedJson parsed = parseJsonBody(body, contentType);
    if (!parsed.ok || !parsed.value.isArray())
        return std::nullopt;
    const QJsonArray array = parsed.value.toArray();
    parsed.value = QJsonValue();
    QList<QJsonObject> rows;
    rows.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
        rows.append(element.toObject());
    }
    return rows;
}

QCoro::Task<std::optional<QList<QJsonObject>>> rowsFromJsonBodyAsync(QByteArray body, QByteArray contentType)
{
    co_return co_await QtConcurrent::run([body = std::move(body), contentType = std::move(contentType)] {
        return rowsFromJsonBody(body, contentType);
    });
}

} // namespace net
