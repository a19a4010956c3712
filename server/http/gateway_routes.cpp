#include "http/route_areas.h"

#include "http/request_input.h"
#include "http/route_services.h"
#include "http/route_wrappers.h"

#include <QJsonDocument>
#include <QJsonObject>

using http::Request;
using http::Response;
using namespace requestInput;

namespace {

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

} // namespace

void installGatewayRoutes(http::Router &router, RouteServices &services, const RouteWrappers &wrap)
{
    RouteServices *s = &services;
    router.post("/backend/getdata.php", wrap.guarded([s](const Request &req, Response &res) {
        reply::list(res, s->gateway.rows(coder(req), authorization(req), caller(req), req.acceptsGzip()));
    }));
    router.post("/backend/getdatasid.php", wrap.guarded([s](const Request &req, Response &res) {
        const GatewayStatement statement = s->gateway.authorizedInsert(coder(req), authorization(req));
        once(&s->saves, [s, &statement](const Request &, Response &out, const QString &) {
            reply::text(out, QString::number(s->gateway.insert(statement)));
        }, insertAfterRestSave(statement))(req, res, statement.dataId);
    }));
}
