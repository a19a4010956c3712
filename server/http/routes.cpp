#include "http/routes.h"

#include "http/route_areas.h"
#include "http/route_services.h"
#include "http/route_wrappers.h"

Routes::Routes(Database &database, RegistrationPolicy policy, SessionPolicy sessions, qint64 keptReplyBytes)
    : m_database(database)
    , m(new RouteServices(database, std::move(policy), sessions, keptReplyBytes))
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
    // The route handlers outlive this function: they hold pointers to the
    // services and the database, never to the wrappers.
    const RouteWrappers wrap(m_database, m->sessions, m->saves);
    installHealthRoute(router, m_database);
    installSessionRoutes(router, *m, wrap);
    // Everything below reads or writes one company's data: only a session of
    // one of its users opens it.
    installRecordRoutes(router, *m, wrap);
    installFinanceRoutes(router, *m, wrap);
    installGatewayRoutes(router, *m, wrap);
    installTeamRoutes(router, *m, wrap);
}
