#pragma once

#include "http/router.h"

class Database;
class RouteWrappers;
struct RouteServices;

// The routes by area, each installed by Routes::install.

// GET /healthz, for load balancers and monitors.
void installHealthRoute(http::Router &router, Database &database);
// Sign-in, registration and sign-out.
void installSessionRoutes(http::Router &router, RouteServices &services, const RouteWrappers &wrap);
// The company's users, a user's own password, and the change records.
void installTeamRoutes(http::Router &router, RouteServices &services, const RouteWrappers &wrap);
// The registers (clients, workers), deployments, the dashboard and the sales pipeline.
void installRecordRoutes(http::Router &router, RouteServices &services, const RouteWrappers &wrap);
// Timesheets, invoices, payroll and accounting.
void installFinanceRoutes(http::Router &router, RouteServices &services, const RouteWrappers &wrap);
// The SQL gateway.
void installGatewayRoutes(http::Router &router, RouteServices &services, const RouteWrappers &wrap);
