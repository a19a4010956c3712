#include "http/route_areas.h"

#include "http/request_input.h"
#include "http/route_services.h"
#include "http/route_wrappers.h"
#include "service/api_error.h"

#include <QJsonObject>

using http::Request;
using http::Response;
using namespace requestInput;

void installSessionRoutes(http::Router &router, RouteServices &services, const RouteWrappers &wrap)
{
    RouteServices *s = &services;
    // Sign-in and registration.
    router.post("/backend/api.php", wrap.guarded([s](const Request &req, Response &res) {
        const QString action = req.param("action");
        if (action == QLatin1String("login"))
            reply::json(res, s->auth.login(body(req), caller(req)));
        else if (action == QLatin1String("register"))
            reply::json(res, s->auth.registerCompany(body(req), true, caller(req)));
        else
            throw ApiError(400, QStringLiteral("unknown action; expected login or register"));
    }));
    router.post("/api/auth/register", wrap.guarded([s](const Request &req, Response &res) {
        reply::json(res, s->auth.registerCompany(body(req), false, caller(req)));
    }));
    // Sign-out: the session of the request's token ends (an unknown or
    // already ended one is no error: it opens nothing either way).
    router.post("/api/auth/logout", wrap.guarded([s](const Request &req, Response &res) {
        s->sessions.close(authorization(req));
        reply::json(res, QJsonObject{{QStringLiteral("success"), true}});
    }));
}
