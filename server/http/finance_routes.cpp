#include "http/route_areas.h"

#include "http/request_input.h"
#include "http/route_services.h"
#include "http/route_wrappers.h"

using http::Request;
using http::Response;
using namespace requestInput;

void installFinanceRoutes(http::Router &router, RouteServices &services, const RouteWrappers &wrap)
{
    RouteServices *s = &services;
    // The money loop: hours logged and signed off, invoices made from them.
    router.get("/api/timesheets", wrap.reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->operations.timesheets(company.dataId, req.acceptsGzip()));
    }));
    router.get("/api/invoices", wrap.reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->operations.invoices(company.dataId, req.acceptsGzip()));
    }));
    router.post("/api/timesheets", wrap.writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->timesheets.log(id, body(req))); }));
    router.post("/api/timesheets/signoff", wrap.writes([s](const Request &, Response &res, const QString &id) { reply::json(res, s->timesheets.signOff(id)); }));
    router.post("/api/invoices/generate", wrap.writes([s](const Request &, Response &res, const QString &id) { reply::json(res, s->invoicing.generate(id)); }));
    router.get("/api/payroll", wrap.reads([s](const Request &req, Response &res, const Company &company) {
        reply::json(res, s->payroll.run(company.dataId, req.param("month")));
    }));

    // Accounting.
    router.get("/api/accounting/summary", wrap.reads([s](const Request &, Response &res, const Company &company) { reply::json(res, s->accounting.summary(company.dataId)); }));
    router.get("/api/accounting/accounts", wrap.reads([s](const Request &, Response &res, const Company &company) { reply::json(res, s->accounting.accounts(company.dataId)); }));
    router.get("/api/accounting/ledgers", wrap.reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->accounting.ledger(company.dataId, req.acceptsGzip()));
    }));
    router.get("/api/accounting/receipts", wrap.reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->accounting.receipts(company.dataId, req.acceptsGzip()));
    }));
    router.get("/api/accounting/expenses", wrap.reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->accounting.expenses(company.dataId, req.acceptsGzip()));
    }));
    router.post("/api/accounting/receipts", wrap.writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->accounting.postReceipt(id, body(req))); }));
    router.post("/api/accounting/expenses", wrap.writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->accounting.postExpense(id, body(req))); }));
}
