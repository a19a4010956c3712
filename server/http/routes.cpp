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


using httplib::Request;
using httplib::Response;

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
    return QString::fromStdString(req.get_param_value("dataid"));
}

QString headerDataId(const Request &req)
{
    if (!req.has_header("x-dataid"))
        throw ApiError(400, QStringLiteral("missing x-dataid header"));
    return QString::fromStdString(req.get_header_value("x-dataid"));
}

JsonInput body(const Request &req)
{
    return JsonInput::parse(req.body);
}

// The gateway's form field "coder". The body is read here rather than by the
// HTTP library, whose own form parsing stops at 8 KiB; the 1 MiB body limit
// still applies.
QString coder(const httplib::ContentReader &reader)
{
    std::string body;
    const bool complete = reader([&body](const char *data, size_t length) {
        body.append(data, length);
        return true;
    });
    if (!complete)
        throw ApiError(413, QStringLiteral("request body too large or incomplete"));
    const auto field = formField(QByteArray::fromStdString(body), "coder");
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

void Routes::install(httplib::Server &server)
{
    Services *s = m; // the route handlers outlive this function: capture the pointer
    // Every route is guarded; after a storage failure the database connections
    // are opened afresh on their next use (a restarted PostgreSQL).
    Database *database = &m_database;
    const auto guarded = [database](std::function<void(const Request &, Response &)> handler) {
        return reply::guarded(std::move(handler), [database] { database->renewConnections(); });
    };

    // Sign-in and registration.
    server.Post("/backend/api.php", guarded([s](const Request &req, Response &res) {
        const std::string action = req.get_param_value("action");
        if (action == "login")
            reply::json(res, s->auth.login(body(req)));
        else if (action == "register")
            reply::json(res, s->auth.registerCompany(body(req), true, QString::fromStdString(req.remote_addr)));
        else
            throw ApiError(400, QStringLiteral("unknown action; expected login or register"));
    }));
    server.Post("/api/auth/register", guarded([s](const Request &req, Response &res) {
        reply::json(res, s->auth.registerCompany(body(req), false, QString::fromStdString(req.remote_addr)));
    }));

    // Registers and operations lists.
    server.Get("/api/clients", guarded([s](const Request &req, Response &res) { reply::jsonText(res, s->clients.list(queryDataId(req))); }));
    server.Get("/api/labours", guarded([s](const Request &req, Response &res) { reply::jsonText(res, s->labours.list(queryDataId(req))); }));
    server.Post("/api/clients", guarded([s](const Request &req, Response &res) { reply::json(res, s->clients.save(headerDataId(req), body(req))); }));
    server.Post("/api/labours", guarded([s](const Request &req, Response &res) { reply::json(res, s->labours.save(headerDataId(req), body(req))); }));
    server.Get("/api/deployments", guarded([s](const Request &req, Response &res) { reply::json(res, s->deployments.list(queryDataId(req))); }));
    server.Post("/api/deployments", guarded([s](const Request &req, Response &res) { reply::json(res, s->deployments.mobilise(headerDataId(req), body(req))); }));
    server.Get("/api/invoices", guarded([s](const Request &req, Response &res) { reply::json(res, s->operations.invoices(queryDataId(req))); }));
    server.Get("/api/timesheets", guarded([s](const Request &req, Response &res) { reply::json(res, s->operations.timesheets(queryDataId(req))); }));
    server.Get("/api/dashboard/summary", guarded([s](const Request &req, Response &res) { reply::json(res, s->dashboard.summary(queryDataId(req))); }));
    server.Get("/api/payroll", guarded([s](const Request &req, Response &res) {
        reply::json(res, s->payroll.run(queryDataId(req), QString::fromStdString(req.get_param_value("month"))));
    }));

    // Accounting.
    server.Get("/api/accounting/summary", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.summary(queryDataId(req))); }));
    server.Get("/api/accounting/accounts", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.accounts(queryDataId(req))); }));
    server.Get("/api/accounting/ledgers", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.ledger(queryDataId(req))); }));
    server.Get("/api/accounting/receipts", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.receipts(queryDataId(req))); }));
    server.Get("/api/accounting/expenses", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.expenses(queryDataId(req))); }));
    server.Post("/api/accounting/receipts", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.postReceipt(headerDataId(req), body(req))); }));
    server.Post("/api/accounting/expenses", guarded([s](const Request &req, Response &res) { reply::json(res, s->accounting.postExpense(headerDataId(req), body(req))); }));

    // Sales pipeline.
    server.Get("/api/crm/quotations", guarded([s](const Request &req, Response &res) { reply::json(res, s->crm.quotations(queryDataId(req))); }));
    server.Get("/api/crm/salespersons", guarded([s](const Request &req, Response &res) { reply::json(res, s->crm.salespersons(queryDataId(req))); }));
    server.Post("/api/crm/quotations", guarded([s](const Request &req, Response &res) { reply::json(res, s->crm.createQuotation(headerDataId(req), body(req))); }));

    // The SQL gateway.
    server.Post("/backend/getdata.php", [s, guarded](const Request &req, Response &res, const httplib::ContentReader &reader) {
        guarded([&](const Request &, Response &out) { reply::jsonText(out, s->gateway.rows(coder(reader))); })(req, res);
    });
    server.Post("/backend/getdatasid.php", [s, guarded](const Request &req, Response &res, const httplib::ContentReader &reader) {
        guarded([&](const Request &, Response &out) { reply::text(out, QString::number(s->gateway.insert(coder(reader)))); })(req, res);
    });

    // Whatever no route answered: unknown paths, oversized bodies, …
    server.set_error_handler([](const Request &req, Response &res) {
        if (!res.body.empty())
            return;
        switch (res.status) {
        case 404: reply::error(res, 404, QStringLiteral("unknown endpoint %1 %2").arg(QString::fromStdString(req.method), QString::fromStdString(req.path))); break;
        case 413: reply::error(res, 413, QStringLiteral("request body too large")); break;
        case 414: reply::error(res, 414, QStringLiteral("request address too long")); break;
        default: reply::error(res, res.status, QStringLiteral("bad request")); break;
        }
    });
}
