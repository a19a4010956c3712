#pragma once

#include "http/request.h"
#include "http/response.h"
#include "service/list_reply.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace reply {

using http::Request;
using http::Response;

void json(Response &res, const QJsonObject &object, int status = 200);
void json(Response &res, const QJsonArray &array, int status = 200);
void text(Response &res, const QString &body, int status = 200);
// JSON already written as text.
void jsonText(Response &res, const QByteArray &json, int status = 200);
// A list reply, with its gzip form for the engine when it has one.
void list(Response &res, const ListReply &list);
// The one error shape: {"error": "…"} with the status.
void error(Response &res, int status, const QString &message);

using Handler = std::function<void(const Request &, Response &)>;

// Wraps a route: turns every failure into the error reply (ApiError with its
// status, storage and other failures as 500, logged without request data or
// the driver's text, which may quote the statement and its values).
// afterStorageFailure runs after a storage failure (the routes open the
// database connections afresh); when it answers true (the connection was
// lost before anything was written) the route runs once more, with a fresh
// reply, instead of answering 500.
Handler guarded(Handler handler, std::function<bool()> afterStorageFailure = {});

} // namespace reply
