#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <httplib.h>

#include <functional>

namespace reply {

void json(httplib::Response &res, const QJsonObject &object, int status = 200);
void json(httplib::Response &res, const QJsonArray &array, int status = 200);
void text(httplib::Response &res, const QString &body, int status = 200);
// JSON already written as text.
void jsonText(httplib::Response &res, const QByteArray &json, int status = 200);
// The one error shape: {"error": "…"} with the status.
void error(httplib::Response &res, int status, const QString &message);

// Wraps a route: turns every failure into the error reply (ApiError with its
// status, storage and other failures as 500, logged without request data).
// afterStorageFailure runs after a storage failure (the routes drop the
// thread's database connection, so that a lost connection is opened afresh).
httplib::Server::Handler guarded(std::function<void(const httplib::Request &, httplib::Response &)> handler,
                                 std::function<void()> afterStorageFailure = {});

} // namespace reply
