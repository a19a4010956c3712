#include "repo/timesheet_repository.h"

#include "storage/sql.h"

TimesheetRepository::TimesheetRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QByteArray TimesheetRepository::list(qint64 companyId) const
{
    return sql::jsonRows(m_db, QStringLiteral(
        "SELECT t.id, t.work_date, t.labour_id, t.client_id, l.first_name, l.last_name, l.badge_no, l.trade_name, "
        "c.company_name AS client_name, t.regular_hours, t.overtime_hours, t.hourly_billing_rate, t.billing_amount, t.status "
        "FROM timesheets t JOIN labours l ON l.id = t.labour_id JOIN clients c ON c.id = t.client_id "
        "WHERE t.company_id = ? ORDER BY t.work_date DESC, t.id DESC"),
        {companyId});
}

qint64 TimesheetRepository::insert(qint64 companyId, const NewTimesheet &e) const
{
    const double billing = sql::round3((e.regularHours + 1.25 * e.overtimeHours) * e.hourlyBillingRate);
    return sql::insert(m_db, QStringLiteral(
        "INSERT INTO timesheets (company_id, labour_id, client_id, work_date, regular_hours, overtime_hours, "
        "hourly_billing_rate, billing_amount, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {companyId, e.labourId, e.clientId, e.workDate, e.regularHours, e.overtimeHours,
         sql::round3(e.hourlyBillingRate), billing, e.status});
}

double TimesheetRepository::billingBetween(qint64 companyId, const QString &from, const QString &to) const
{
    return sql::scalarDouble(m_db, QStringLiteral(
        "SELECT SUM(billing_amount) FROM timesheets WHERE company_id = ? AND work_date >= ? AND work_date <= ?"),
        {companyId, from, to});
}

QJsonArray TimesheetRepository::hoursByWorker(qint64 companyId, const QString &from, const QString &to) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT l.id, l.badge_no, l.first_name, l.last_name, l.hourly_cost_rate, "
        "SUM(t.regular_hours) AS regular_hours, SUM(t.overtime_hours) AS overtime_hours "
        "FROM timesheets t JOIN labours l ON l.id = t.labour_id "
        "WHERE t.company_id = ? AND t.work_date >= ? AND t.work_date <= ? "
        "GROUP BY l.id, l.badge_no, l.first_name, l.last_name, l.hourly_cost_rate ORDER BY l.badge_no, l.id"),
        {companyId, from, to});
    return sql::rows(query);
}
