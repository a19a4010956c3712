#include "http/route_areas.h"

#include "http/request_input.h"
#include "http/route_services.h"
#include "http/route_wrappers.h"
#include "service/api_error.h"

#include <QJsonObject>

using http::Request;
using http::Response;
using namespace requestInput;

void installTeamRoutes(http::Router &router, RouteServices &services, const RouteWrappers &wrap)
{
    RouteServices *s = &services;
    // The company's users: the owner's.
    router.get("/api/users", wrap.readsAsUser([s](const Request &, Response &res, const SignedIn &user) {
        reply::json(res, s->team.list(user));
    }));
    router.post("/api/users", wrap.writesAsUser([s](const Request &req, Response &res, const SignedIn &user) {
        reply::json(res, s->team.add(user, body(req)));
    }));
    router.post("/api/users/disable", wrap.writesAsUser([s](const Request &req, Response &res, const SignedIn &user) {
        reply::json(res, s->team.setActive(user, body(req), false));
    }));
    router.post("/api/users/enable", wrap.writesAsUser([s](const Request &req, Response &res, const SignedIn &user) {
        reply::json(res, s->team.setActive(user, body(req), true));
    }));
    router.post("/api/users/password", wrap.writesAsUser([s](const Request &req, Response &res, const SignedIn &user) {
        reply::json(res, s->team.resetPassword(user, body(req)));
    }));
    // Every signed-in user's own password.
    router.post("/api/auth/password", wrap.writesOwn([s](const Request &req, Response &res, const SignedIn &user) {
        reply::json(res, s->team.changeOwnPassword(user, body(req)));
    }));
    // The change records, newest first: the owner's.
    router.get("/api/changes", wrap.readsAsUser([s](const Request &req, Response &res, const SignedIn &user) {
        reply::json(res, s->changes.page(user, req.param("before"), req.param("limit")));
    }));
}
