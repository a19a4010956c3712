#pragma once

#include "repo/record_schema.h"
#include "service/accounting_service.h"
#include "service/change_service.h"
#include "service/auth_service.h"
#include "service/crm_service.h"
#include "service/dashboard_service.h"
#include "service/deployment_service.h"
#include "service/gateway_service.h"
#include "service/idempotent_saves.h"
#include "service/invoicing_service.h"
#include "service/kept_replies.h"
#include "service/operations_service.h"
#include "service/payroll_service.h"
#include "service/record_service.h"
#include "service/session_policy.h"
#include "service/session_service.h"
#include "service/team_service.h"
#include "service/timesheet_service.h"

class Database;

// The services the routes call, made once per server and shared by every
// worker thread.
struct RouteServices {
    RouteServices(Database &db, RegistrationPolicy policy, SessionPolicy sessionPolicy, qint64 keptReplyBytes)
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
        , team(db)
        , changes(db)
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
    // Team accounts and the change records.
    TeamService team;
    ChangeService changes;
};
