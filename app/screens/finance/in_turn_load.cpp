#include "screens/finance/in_turn_load.h"

#include <QJsonArray>

InTurnLoad::Effect InTurnLoad::effectOf(const RestResult &reply, Shape shape)
{
    if (!reply.replied)
        return Effect::Stop;
    if (reply.status != 200)
        return Effect::Keep;
    if (!reply.jsonOk)
        return Effect::Stop;
    if (shape == Shape::Object)
        return reply.json.isObject() ? Effect::Replace : Effect::Stop;
    return rows(reply.json) ? Effect::Replace : Effect::Stop;
}

std::optional<QList<QJsonObject>> InTurnLoad::rows(const QJsonValue &json)
{
    if (!json.isArray())
        return std::nullopt;
    const QJsonArray array = json.toArray();
    QList<QJsonObject> out;
    out.reserve(array.size());
    for (const QJsonValue &v : array) {
        if (!v.isObject())
            return std::nullopt;
        out.append(v.toObject());
    }
    return out;
}

QString InTurnLoad::describe(const QString &path, const RestResult &reply)
{
    if (!reply.replied)
        return QStringLiteral("The server cannot be reached (%1): %2").arg(path, reply.error);
    if (reply.status != 200)
        return QStringLiteral("The server answered %1 to %2").arg(reply.status).arg(path);
    return QStringLiteral("The server's answer to %1 cannot be read").arg(path);
}
