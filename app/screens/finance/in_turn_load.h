#pragma once
// How the replies of loads sent one after another are applied in one go, each
// to its own value, in the order they were requested:
//   a 200 reply of the expected shape   -> replaces its value
//   a reply with another status         -> leaves its value as it was, the next is applied
//   no reply, or a 200 body of another shape -> stops there: what was replaced stays,
//                                             the rest keep their values
// Shapes: a JSON object, or rows (a JSON array whose every element is an object).

#include "api/api_service.h"
#include "ui/load_ticket.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class InTurnLoad {
public:
    enum class Effect { Replace, Keep, Stop };
    enum class Shape { Object, Rows };

    static Effect effectOf(const RestResult &reply, Shape shape);
    // The rows of a reply body; nothing when it is not an array of objects.
    static std::optional<QList<QJsonObject>> rows(const QJsonValue &json);
    // Whether the next load may be sent after `reply` (not after a request that got no reply).
    static bool goOn(const RestResult &reply) { return reply.replied; }
    // Sends GET `paths` one after another, each once the previous has
    // answered, stopping after a request that got no reply. Nothing when the
    // ticket stops being current on the way (the screen is gone or a newer
    // load has started).
    static QCoro::Task<std::optional<QList<RestResult>>> fetch(QStringList paths, LoadTicket ticket);
    // Applies the replies of `parts` loads in turn by the rules above:
    // `replace(part, reply)` stores a reply of `shapeOf(part)`. Answers the
    // first part that replaced nothing (-1 when every part did).
    static int apply(const QList<RestResult> &replies, int parts, const std::function<Shape(int)> &shapeOf,
                     const std::function<void(int, const RestResult &)> &replace);
    // Why a reply replaced nothing: its own failure, or a 200 body of another shape.
    static ApiFailure failureOf(const RestResult &reply, Shape shape);
};
