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

QFuture<std::optional<QList<QJsonObject>>> rowsFromJsonBodyAsync(const QByteArray &body,
                                                                 const QByteArray &contentType)
{
    return QtConcurrent::run([body, contentType] { return rowsFromJsonBody(body, contentType); });
}

} // namespace net
