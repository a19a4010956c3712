#include "http/route_areas.h"

#include "http/http_reply.h"
#include "storage/database.h"

#include <QJsonObject>

using http::Request;
using http::Response;

void installHealthRoute(http::Router &router, Database &database)
{
    // 200 while the database answers, 503 when it does not. Nothing about the
    // data is read or told.
    Database *db = &database;
    router.get("/healthz", [db](const Request &, Response &res) {
        if (db->answers())
            reply::json(res, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
        else
            reply::error(res, 503, QStringLiteral("the database does not answer"));
    });
}
