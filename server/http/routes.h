#pragma once

#include "service/auth_service.h"
#include "service/session_policy.h"

#include "http/router.h"

class Database;
struct RouteServices;

// Every address the client can call, installed by area (route_areas.h). A
// route only reads the request and writes the reply; the rules live in the
// services.
class Routes {
public:
    // keptReplyBytes: the memory list replies may keep between requests.
    Routes(Database &database, RegistrationPolicy policy, SessionPolicy sessions, qint64 keptReplyBytes);
    ~Routes();

    void install(http::Router &router);
    // Drops the list replies kept between requests (SIGHUP).
    void dropKeptReplies();

private:
    Database &m_database;
    RouteServices *m;
};
