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

ApiFailure InTurnLoad::failureOf(const RestResult &reply, Shape shape)
{
    if (reply.failure.failed())
        return reply.failure;
    return ApiFailure::badReply(shape == Shape::Object ? QStringLiteral("a JSON object was expected")
                                                       : QStringLiteral("a JSON array of objects was expected"));
}

QCoro::Task<std::optional<QList<RestResult>>> InTurnLoad::fetch(QStringList paths, LoadTicket ticket)
{
    QList<RestResult> replies;
    for (const QString &path : paths) {
        replies.append(co_await ApiService::getJson(path));
        if (!ticket)
            co_return std::nullopt;
        if (!goOn(replies.last()))
            break;
    }
    co_return replies;
}

int InTurnLoad::apply(const QList<RestResult> &replies, int parts, const std::function<Shape(int)> &shapeOf,
                      const std::function<void(int, const RestResult &)> &replace)
{
    int problem = -1;
    for (int part = 0; part < parts; ++part) {
        if (part >= replies.size())
            return problem < 0 ? part : problem;
        const RestResult &reply = replies[part];
        switch (effectOf(reply, shapeOf(part))) {
        case Effect::Replace:
            replace(part, reply);
            break;
        case Effect::Keep:
            if (problem < 0)
                problem = part;
            break;
        case Effect::Stop:
            return problem < 0 ? part : problem;
        }
    }
    return problem;
}
