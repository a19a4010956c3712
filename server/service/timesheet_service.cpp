#include "service/timesheet_service.h"

#include "repo/change_log.h"
#include "repo/deployment_repository.h"
#include "repo/timesheet_repository.h"
#include "service/api_error.h"
#include "service/company_lookup.h"
#include "service/iso_date.h"
#include "service/json_input.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/transaction.h"

#include <QDate>

#include <cmath>

namespace {

// An hours field: present, a number, 0 to 24.
double hours(const JsonInput &body, const QString &key)
{
    if (!body.has(key))
        throw ApiError(400, QStringLiteral("field \"%1\" is required").arg(key));
    const double value = body.number(key, 0);
    if (!std::isfinite(value) || value < 0 || value > TimesheetService::maxDayHours)
        throw ApiError(400, QStringLiteral("field \"%1\" must be a number of hours from 0 to 24").arg(key));
    return sql::round3(value);
}

NewTimesheet entryFor(const ActiveDeployment &deployment, const QString &day, double regular, double overtime)
{
    NewTimesheet entry;
    entry.deploymentId = deployment.id;
    entry.labourId = deployment.labourId;
    entry.clientId = deployment.clientId;
    entry.workDate = day;
    entry.regularHours = regular;
    entry.overtimeHours = overtime;
    entry.hourlyBillingRate = deployment.agreedHourlyRate;
    entry.overtimeBillingRate = deployment.agreedOtRate;
    entry.status = QStringLiteral("Approved");
    return entry;
}

} // namespace

TimesheetService::TimesheetService(Database &database)
    : m_database(database)
{
}

QJsonObject TimesheetService::log(const QString &dataId, const JsonInput &body)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    if (!body.has(QStringLiteral("deployment_id")))
        throw ApiError(400, QStringLiteral("field \"deployment_id\" is required"));
    const qint64 deploymentId = body.integer(QStringLiteral("deployment_id"), 0);
    const QString day = body.requiredText(QStringLiteral("work_date")).trimmed();
    const QDate date = IsoDate::require(QStringLiteral("work_date"), day);
    if (date > QDate::currentDate())
        throw ApiError(400, QStringLiteral("field \"work_date\" must not be in the future"));
    const double regular = hours(body, QStringLiteral("regular_hours"));
    const double overtime = hours(body, QStringLiteral("overtime_hours"));
    if (regular + overtime > maxDayHours)
        throw ApiError(400, QStringLiteral("field \"overtime_hours\": regular and overtime hours together must not exceed 24"));

    Transaction tx(db, m_database.dialect(), company.id);
    // The deployment's row stays locked until the end: of two entries for one
    // deployment and day, the second finds the first.
    const auto deployment = DeploymentRepository(db).findActiveLocked(company.id, deploymentId);
    if (!deployment)
        throw ApiError(404, QStringLiteral("no active deployment %1").arg(deploymentId));
    if (day < deployment->startDate)
        throw ApiError(400, QStringLiteral("field \"work_date\" is before the deployment started (%1)").arg(deployment->startDate));
    TimesheetRepository timesheets(db);
    if (timesheets.hasEntry(company.id, deployment->id, deployment->labourId, deployment->clientId, day))
        throw ApiError(409, QStringLiteral("hours for deployment %1 on %2 are already logged").arg(deploymentId).arg(day));
    const NewTimesheet entry = entryFor(*deployment, day, regular, overtime);
    const qint64 id = timesheets.insert(company.id, entry);
    const double billing = timesheets.billingAmount(id);
    ChangeLog(db).add(company.id, QStringLiteral("create"), QStringLiteral("timesheet"), id,
                      ChangeLog::created(QJsonObject{{QStringLiteral("deployment_id"), deploymentId}, {QStringLiteral("work_date"), day},
                                                     {QStringLiteral("regular_hours"), regular}, {QStringLiteral("overtime_hours"), overtime}}));
    tx.commit();
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("id"), id}, {QStringLiteral("billing_amount"), billing}};
}

QJsonObject TimesheetService::signOff(const QString &dataId)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    const QString today = QDate::currentDate().toString(Qt::ISODate);

    Transaction tx(db, m_database.dialect(), company.id);
    // The company's data version row is locked by the transaction: concurrent
    // sign-offs run one after the other, and the second finds the day logged.
    const auto missing = DeploymentRepository(db).activeWithoutEntry(company.id, today);
    TimesheetRepository timesheets(db);
    ChangeLog log(db);
    for (const ActiveDeployment &deployment : missing) {
        const qint64 id = timesheets.insert(company.id, entryFor(deployment, today, standardShiftHours, 0));
        log.add(company.id, QStringLiteral("sign off"), QStringLiteral("timesheet"), id,
                ChangeLog::created(QJsonObject{{QStringLiteral("deployment_id"), deployment.id}, {QStringLiteral("work_date"), today},
                                               {QStringLiteral("regular_hours"), standardShiftHours}}));
    }
    tx.commit();
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("recorded"), qint64(missing.size())}};
}
