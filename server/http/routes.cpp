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
#include "service/idempotent_saves.h"
#include "service/invoicing_service.h"
#include "service/json_input.h"
#include "service/kept_replies.h"
#include "service/operations_service.h"
#include "service/payroll_service.h"
#include "service/record_service.h"
#include "service/session_service.h"
#include "service/timesheet_service.h"
#include "storage/database.h"
#include "storage/request_writes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>


using http::Request;
using http::Response;

struct Routes::Services {
    Services(Database &db, RegistrationPolicy policy, SessionPolicy sessionPolicy, qint64 keptReplyBytes)
        : kept(keptReplyBytes)
        , sessions(db, sessionPolicy)
        , auth(db, std::move(policy), sessions)
        , clients(db, clientSchema(), kept)
        , labours(db, labourSchema(), kept)
        , deployments(db, kept)
        , operations(db, kept)
        , dashboard(db)
        , payroll(db)
        , accounting(db, kept)
        , crm(db, kept)
        , gateway(db, auth, sessions, kept)
        , saves(db)
        , timesheets(db)
        , invoicing(db)
    {
    }
    KeptReplies kept;
    SessionService sessions;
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
    IdempotentSaves saves;
    // The money loop: hours logged, invoices made from them.
    TimesheetService timesheets;
    InvoicingService invoicing;
};

namespace {

// A data route's handler, given the data id once the request's session has
// been found to belong to that company.
using DataHandler = std::function<void(const Request &, Response &, const QString &dataId)>;

std::optional<std::string_view> authorization(const Request &req)
{
    return req.header("Authorization");
}

// The address the request came from.
QString caller(const Request &req)
{
    return QString::fromStdString(req.remoteAddress);
}

// A read route's handler, given the company (as read with the session, its
// data version included) once the request's session has been found to belong
// to it.
using ReadHandler = std::function<void(const Request &, Response &, const Company &)>;

// Reads: the data id of the query "?dataid=".
reply::Handler readsOwnData(SessionService *sessions, ReadHandler handler)
{
    return [sessions, handler = std::move(handler)](const Request &req, Response &res) {
        const Company company = sessions->authorize(authorization(req), req.param("dataid"));
        handler(req, res, company);
    };
}

// Writes: the data id of the header "x-dataid". The session is checked before
// the body is read.
reply::Handler writesOwnData(SessionService *sessions, DataHandler handler)
{
    return [sessions, handler = std::move(handler)](const Request &req, Response &res) {
        const auto value = req.header("x-dataid");
        const QString dataId = value ? QString::fromUtf8(value->data(), qsizetype(value->size())) : QString();
        sessions->authorize(authorization(req), dataId,
                            value ? QStringLiteral("missing data id") : QStringLiteral("missing x-dataid header"));
        handler(req, res, dataId);
    };
}

// What a save request asks for, to tell a repeat from another request under
// the same Idempotency-Key: method, address and a hash of the body.
QString requestFingerprint(const Request &req)
{
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(req.body.data()), req.body.size(),
                       nullptr, 0);
    return QString::fromStdString(req.method + ' ' + req.target + ' ')
        + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
}

// A save applied once: with an Idempotency-Key header, a repeat of the request
// gets the first answer (marked "Idempotent-Replayed: true") and writes
// nothing. Without the header the save simply runs.
DataHandler once(IdempotentSaves *saves, DataHandler handler, IdempotentSaves::Translation fromOtherForm = {})
{
    return [saves, handler = std::move(handler), fromOtherForm = std::move(fromOtherForm)](const Request &req, Response &res,
                                                                                         const QString &dataId) {
        const auto key = req.header("Idempotency-Key");
        if (!key) {
            handler(req, res, dataId);
            return;
        }
        if (!IdempotentSaves::isValidKey(*key))
            throw ApiError(400, QStringLiteral("header \"Idempotency-Key\" must be 1 to 255 visible ASCII characters"));
        const auto answer = saves->run(dataId, QString::fromLatin1(key->data(), qsizetype(key->size())), requestFingerprint(req), [&] {
            Response out;
            handler(req, out, dataId);
            return IdempotentSaves::Answer{out.status, out.contentType, out.body, false};
        }, fromOtherForm);
        res.status = answer.status;
        res.contentType = answer.contentType;
        res.body = answer.body;
        res.gzipBody.clear();
        if (answer.repeated)
            res.headers.emplace_back("Idempotent-Replayed", "true");
    };
}

// The gateway insert that the client sends when its REST save of the same
// record got no answer at all, under the same key: when that REST save was
// applied after all, the insert answers the id it gave, and inserts nothing.
IdempotentSaves::Translation insertAfterRestSave(const GatewayStatement &statement)
{
    const QString rest = statement.kind == GatewayStatement::Kind::InsertClient ? QStringLiteral("POST /api/clients ")
                                                                                  : QStringLiteral("POST /api/labours ");
    return [rest](const QString &keptRequest, const IdempotentSaves::Answer &kept) -> std::optional<IdempotentSaves::Answer> {
        if (!keptRequest.startsWith(rest))
            return std::nullopt;
        const qint64 id = QJsonDocument::fromJson(kept.body).object().value(QStringLiteral("id")).toInteger();
        if (id <= 0)
            return std::nullopt;
        return IdempotentSaves::Answer{200, "text/plain; charset=utf-8", QByteArray::number(id), true};
    };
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

// The gateway's form field "coder", from a form body.
QString coder(const Request &req)
{
    if (req.mediaType() != "application/x-www-form-urlencoded")
        throw ApiError(415, QStringLiteral("the body must be a form with Content-Type application/x-www-form-urlencoded"));
    const auto field = formField(QByteArray::fromStdString(req.body), "coder");
    if (!field)
        throw ApiError(400, QStringLiteral("missing form field \"coder\""));
    return *field;
}

} // namespace

Routes::Routes(Database &database, RegistrationPolicy policy, SessionPolicy sessions, qint64 keptReplyBytes)
    : m_database(database)
    , m(new Services(database, std::move(policy), sessions, keptReplyBytes))
{
}

Routes::~Routes()
{
    delete m;
}

void Routes::dropKeptReplies()
{
    m->kept.clear();
}

void Routes::install(http::Router &router)
{
    Services *s = m; // the route handlers outlive this function: capture the pointer
    // Every route is guarded; after a storage failure the database connections
    // are opened afresh on their next use (a restarted PostgreSQL), and a
    // request whose connection was lost before it wrote anything runs again.
    Database *database = &m_database;
    const auto guarded = [database](reply::Handler handler) {
        return reply::guarded([handler = std::move(handler)](const Request &req, Response &res) {
            RequestWrites::begin();
            handler(req, res);
        }, [database] { return database->recoverAfterFailure(); });
    };

    // For load balancers and monitors: 200 while the database answers, 503
    // when it does not. Nothing about the data is read or told.
    router.get("/healthz", [database](const Request &, Response &res) {
        if (database->answers())
            reply::json(res, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
        else
            reply::error(res, 503, QStringLiteral("the database does not answer"));
    });

    // Sign-in and registration.
    router.post("/backend/api.php", guarded([s](const Request &req, Response &res) {
        const QString action = req.param("action");
        if (action == QLatin1String("login"))
            reply::json(res, s->auth.login(body(req), caller(req)));
        else if (action == QLatin1String("register"))
            reply::json(res, s->auth.registerCompany(body(req), true, caller(req)));
        else
            throw ApiError(400, QStringLiteral("unknown action; expected login or register"));
    }));
    router.post("/api/auth/register", guarded([s](const Request &req, Response &res) {
        reply::json(res, s->auth.registerCompany(body(req), false, caller(req)));
    }));
    // Sign-out: the session of the request's token ends (an unknown or
    // already ended one is no error: it opens nothing either way).
    router.post("/api/auth/logout", guarded([s](const Request &req, Response &res) {
        s->sessions.close(authorization(req));
        reply::json(res, QJsonObject{{QStringLiteral("success"), true}});
    }));

    // Everything below reads or writes one company's data: only a session of
    // one of its users opens it.
    SessionService *sessions = &s->sessions;
    const auto reads = [guarded, sessions](ReadHandler handler) { return guarded(readsOwnData(sessions, std::move(handler))); };
    IdempotentSaves *saves = &s->saves;
    const auto writes = [guarded, sessions, saves](DataHandler handler) {
        return guarded(writesOwnData(sessions, once(saves, std::move(handler))));
    };

    // Registers and operations lists.
    router.get("/api/clients", reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->clients.list(company, false, req.acceptsGzip()));
    }));
    router.get("/api/labours", reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->labours.list(company, false, req.acceptsGzip()));
    }));
    router.post("/api/clients", writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->clients.save(id, body(req))); }));
    router.post("/api/labours", writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->labours.save(id, body(req))); }));
    router.get("/api/deployments", reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->deployments.list(company.dataId, req.acceptsGzip()));
    }));
    router.post("/api/deployments", writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->deployments.mobilise(id, body(req))); }));
    router.get("/api/invoices", reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->operations.invoices(company.dataId, req.acceptsGzip()));
    }));
    router.get("/api/timesheets", reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->operations.timesheets(company.dataId, req.acceptsGzip()));
    }));
    router.get("/api/dashboard/summary", reads([s](const Request &, Response &res, const Company &company) { reply::json(res, s->dashboard.summary(company.dataId)); }));
    router.get("/api/payroll", reads([s](const Request &req, Response &res, const Company &company) {
        reply::json(res, s->payroll.run(company.dataId, req.param("month")));
    }));

    // The money loop: hours logged and signed off, invoices made from them.
    router.post("/api/timesheets", writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->timesheets.log(id, body(req))); }));
    router.post("/api/timesheets/signoff", writes([s](const Request &, Response &res, const QString &id) { reply::json(res, s->timesheets.signOff(id)); }));
    router.post("/api/invoices/generate", writes([s](const Request &, Response &res, const QString &id) { reply::json(res, s->invoicing.generate(id)); }));

    // Accounting.
    router.get("/api/accounting/summary", reads([s](const Request &, Response &res, const Company &company) { reply::json(res, s->accounting.summary(company.dataId)); }));
    router.get("/api/accounting/accounts", reads([s](const Request &, Response &res, const Company &company) { reply::json(res, s->accounting.accounts(company.dataId)); }));
    router.get("/api/accounting/ledgers", reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->accounting.ledger(company.dataId, req.acceptsGzip()));
    }));
    router.get("/api/accounting/receipts", reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->accounting.receipts(company.dataId, req.acceptsGzip()));
    }));
    router.get("/api/accounting/expenses", reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->accounting.expenses(company.dataId, req.acceptsGzip()));
    }));
    router.post("/api/accounting/receipts", writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->accounting.postReceipt(id, body(req))); }));
    router.post("/api/accounting/expenses", writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->accounting.postExpense(id, body(req))); }));

    // Sales pipeline.
    router.get("/api/crm/quotations", reads([s](const Request &req, Response &res, const Company &company) {
        reply::list(res, s->crm.quotations(company.dataId, req.acceptsGzip()));
    }));
    router.get("/api/crm/salespersons", reads([s](const Request &, Response &res, const Company &company) { reply::json(res, s->crm.salespersons(company.dataId)); }));
    router.post("/api/crm/quotations", writes([s](const Request &req, Response &res, const QString &id) { reply::json(res, s->crm.createQuotation(id, body(req))); }));

    // The SQL gateway.
    router.post("/backend/getdata.php", guarded([s](const Request &req, Response &res) {
        reply::list(res, s->gateway.rows(coder(req), authorization(req), caller(req), req.acceptsGzip()));
    }));
    router.post("/backend/getdatasid.php", guarded([s](const Request &req, Response &res) {
        const GatewayStatement statement = s->gateway.authorizedInsert(coder(req), authorization(req));
        once(&s->saves, [s, &statement](const Request &, Response &out, const QString &) {
            reply::text(out, QString::number(s->gateway.insert(statement)));
        }, insertAfterRestSave(statement))(req, res, statement.dataId);
    }));
}
