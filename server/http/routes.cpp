#include "http/routes.h"

#include "http/form_body.h"
#include "http/http_reply.h"
#include "repo/record_schema.h"
#include "service/accounting_service.h"
#include "service/api_error.h"
#include "service/crm_service.h"
#include "service/dashboard_service.h"
#include "service/deployment_service.h"
#include "service/gateway_service.h"
#include "service/json_input.h"
#include "service/operations_service.h"
#include "service/payroll_service.h"
#include "service/record_service.h"
#include "storage/database.h"


using http::Request;
using http::Response;

struct Routes::Services {
    Services(Database &db, RegistrationPolicy policy)
        : auth(db, std::move(policy))
        , clients(db, clientSchema())
        , labours(db, labourSchema())
        , deployments(db)
        , operations(db)
        , dashboard(db)
        , payroll(db)
        , accounting(db)
        , crm(db)
        , gateway(db, auth)
    {
    }
    AuthService auth;
    RecordService clients;
    RecordService labours;
    DeploymentService deployments;
    OperationsService operations;
    DashboardService dashboard;
    PayrollService payroll;
    AccountingService accounting;
    CrmService crm;
    GatewayService gateway;
};

namespace {

QString queryDataId(const Request &req)
{
    return req.param("dataid");
}

QString headerDataId(const Request &req)
{
    const auto value = req.header("x-dataid");
    if (!value)
        throw ApiError(400, QStringLiteral("missing x-dataid header"));
    return QString::fromUtf8(value->data(), qsizetype(value->size()));
}

// A JSON body; only a request that says it is JSON is read as JSON (a web
// page can send a "simple" text/plain body across origins, never this type
// without the browser asking the server first).
JsonInput body(const Request &req)
{
    if (req.mediaType() != "application/json")
        throw ApiError(415, QStringLiteral("the body must be JSON with Content-Type application/json"));
    return JsonInput::parse(req.body);
}

// The gateway's form field "coder".
QString coder(const Request &req)
{
    const auto field = formField(QByteArray::fromStdString(req.body), "coder");
    if (!field)
        throw ApiError(400, QStringLiteral("missing form field \"coder\""));
    return *field;
}

} // namespace

Routes::Routes(Database &database, RegistrationPolicy policy)
    : m_database(database)
    , m(new Services(database, std::move(policy)))
{
}

Routes::~Routes()
{
    delete m;
}

void Routes::install(http::Router &router)
{
    Services *s = m; // the route handlers outlive this function: capture the pointer
    // Every route is guarded; after a storage failure the database connections
    // are opened afresh on their next use (a restarted PostgreSQL).
    Database *database = &m_database;
    const auto guarded = [database](reply::Handler handler) {
        return reply::guarded(std::move(handler), [database] { database->renewConnections(); });
    };

    // Sign-in and registration.
    router.post("/backend/api.php", guarded([s](const Request &req, Response &res) {
        const QString action = req.param("action");
        if (action == QLatin1String("login"))
            reply::json(res, s->auth.login(body(req)));
        else if (action == QLatin1String("register"))
            reply::json(res, s->auth.registerCompany(body(req), true, QString::fromStdString(req.remoteAddress)));
        else
            throw ApiError(400, QStringLiteral("unknown action; expected login or register"));
    }));
    router.post("/api/auth/register", guarded([s](const Request &req, Response &res) {
        reply::json(res, s->auth.registerCompany(body(req), false, QString::fromStdString(req.remoteAddress)));
    }));

    // Registers and operations lists.
    router.get("/api/clients", guarded([s](const Request &req, Response &res) { reply::jsonText(res, s->clients.list(queryDataId(req))); }));
    router.get("/api/labours", guarded([s](const Request &req, Response &res) { reply::jsonText(res, s->labours.list(queryDataId(req))); }));
    router.post("/api/clients", guarded([s](const Request &req, Response &res) { reply::json(res, s->clients.save(headerDataId(req), body(req))); }));
    router.post("/api/labours", guarded([s](const Request &req, Response &res) { reply::json(res, s->labours.save(headerDataId(req), body(req))); }));
    router.get("/api/deployments", guarded([s](const Request &req, Response &res) { reply::json(res, s->deployments.list(queryDataId(req))); }));
    router.post("/api/deployments", guarded([s](const Request &req, Response &res) { reply::json(res, s->deployments.mobilise(headerDataId(req), body(req))); }));
    router.get("/api/invoices", guarded([s](const Request &req, Response &res) { reply::json(res, s->operations.invoices(queryDataId(req))); }));
    router.get("/api/timesheets", guarded([s](const Request &req, Response &res) { reply::json(res, s->operations.timesheets(queryDataId(req))); }));
    router.get("/api/dashboard/summary", guarded([s](const Request &req, Response &res) { reply::json(res, s->dashboard.summary(queryDataId(req))); }));
    router.get("/api/payroll", guarded([s](const Request &req, Response &res) {
        reply::json(res, s->payroll.run(queryDataId(req), req.param("month")));
    }));

    // Accounting.
    router.get("/api/accounting/summary", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.summary(queryDataId(req))); }));
    router.get("/api/accounting/accounts", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.accounts(queryDataId(req))); }));
    router.get("/api/accounting/ledgers", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.ledger(queryDataId(req))); }));
    router.get("/api/accounting/receipts", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.receipts(queryDataId(req))); }));
    router.get("/api/accounting/expenses", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.expenses(queryDataId(req))); }));
    router.post("/api/accounting/receipts", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.postReceipt(headerDataId(req), body(req))); }));
    router.post("/api/accounting/expenses", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.postExpense(headerDataId(req), body(req))); }));

    // Sales pipeline.
    router.get("/api/crm/quotations", guarded([s](const Request &req, Response &res) { reply::json(res, s->crm.quotations(queryDataId(req))); }));
    router.get("/api/crm/salespersons", guarded([s](const Request &req, Response &res) { reply::json(res, s->crm.salespersons(queryDataId(req))); }));
    router.post("/api/crm/quotations", guarded([s](const Request &req, Response &res) { reply::json(res, s->crm.createQuotation(headerDataId(req), body(req))); }));

    // The SQL gateway.
    router.post("/backend/getdata.php", guarded([s](const Request &req, Response &res) { reply::jsonText(res, s->gateway.rows(coder(req))); }));
    router.post("/backend/getdatasid.php", guarded([s](const Request &req, Response &res) {
        reply::text(res, QString::number(s->gateway.insert(coder(req))));
    }));
}
