#include "http/route_areas.h"

#include "http/request_input.h"
#include "http/route_services.h"
#include "http/route_wrappers.h"

using http::Request;
using http::Response;
using namespace requestInput;

void installRecordRoutes(http::Router &router, RouteServices &services, const RouteWrappers &wrap)
{
    RouteServices *s = &services;
    // The registers.
    router.get("/api/clients", wrap.reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->clients.list(company, false, req.acceptsGzip()));
    }));
    router.get("/api/labours", wrap.reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->labours.list(company, false, req.acceptsGzip()));
    }));
    router.post("/api/clients", wrap.writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->clients.save(id, body(req))); }));
    router.post("/api/labours", wrap.writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->labours.save(id, body(req))); }));

    // Workers at client sites.
    router.get("/api/deployments", wrap.reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->deployments.list(company.dataId, req.acceptsGzip()));
    }));
    router.post("/api/deployments", wrap.writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->deployments.mobilise(id, body(req))); }));
    router.get("/api/dashboard/summary", wrap.reads([s](const Request &, Response &res, const Company &company) { reply::json(res, s->dashboard.summary(company.dataId)); }));

    // Sales pipeline.
    router.get("/api/crm/quotations", wrap.reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->crm.quotations(company.dataId, req.acceptsGzip()));
    }));
    router.get("/api/crm/salespersons", wrap.reads([s](const Request &, Response &res, const Company &company) { reply::json(res, s->crm.salespersons(company.dataId)); }));
    router.post("/api/crm/quotations", wrap.writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->crm.createQuotation(id, body(req))); }));
}
