/*
 * Reads and writes one table of daily work entries, each joined to a worker and a client. insert()
 * fixes the billing amount when the entry is stored, and the later sums read that stored figure
 * instead of working it out from hours and rates again. Invoicing takes two steps:
 * unbilledByClient() totals the open entries, then markBilled() stamps the same entries with the
 * invoice id, which removes them from the next total.
 */
#include "repo/timesheet_repository.h"

#include "storage/sql.h"

TimesheetRepository::TimesheetRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QByteArray TimesheetRepository::list(qint64 companyId) const
{
    // Both joins are inner, so an entry whose worker or client row is missing is left out. The id
    // breaks ties between entries of the same day.
    return sql::jsonRows(m_db, QStringLiteral(
        "SELECT t.id, t.work_date, t.labour_id, t.client_id, l.first_name, l.last_name, l.badge_no, l.trade_name, "
        "c.company_name AS client_name, t.regular_hours, t.overtime_hours, t.hourly_billing_rate, t.billing_amount, t.status "
        "FROM timesheets t JOIN labours l ON l.id = t.labour_id JOIN clients c ON c.id = t.client_id "
        "WHERE t.company_id = ? ORDER BY t.work_date DESC, t.id DESC"),
        {companyId});
}

qint64 TimesheetRepository::insert(qint64 companyId, const NewTimesheet &e) const
{
    // Only a negative overtime rate falls back to 1.25 times the hourly rate; 0 is kept and bills
    // overtime at nothing. With 8 regular and 2 overtime hours at 10 and an overtime rate of -1,
    // otRate is 12.5 and billing is 80 + 25 = 105.
    const double otRate = e.overtimeBillingRate < 0 ? 1.25 * e.hourlyBillingRate : e.overtimeBillingRate;
    const double billing = sql::round3(e.regularHours * e.hourlyBillingRate + e.overtimeHours * otRate);
    // A deployment id of 0 or less is stored as a typed NULL. The overtime rate has no column
    // here, so billing_amount cannot be rebuilt from the row alone.
    return sql::insert(m_db, QStringLiteral(
        "INSERT INTO timesheets (company_id, deployment_id, labour_id, client_id, work_date, regular_hours, overtime_hours, "
        "hourly_billing_rate, billing_amount, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {companyId, e.deploymentId > 0 ? QVariant(e.deploymentId) : QVariant(QMetaType::fromType<qint64>()), e.labourId,
         e.clientId, e.workDate, e.regularHours, e.overtimeHours, sql::round3(e.hourlyBillingRate), billing, e.status});
}

double TimesheetRepository::billingAmount(qint64 entryId) const
{
    return sql::scalarDouble(m_db, QStringLiteral("SELECT billing_amount FROM timesheets WHERE id = ?"), {entryId});
}

bool TimesheetRepository::hasEntry(qint64 companyId, qint64 deploymentId, qint64 labourId, qint64 clientId,
                                   const QString &workDate) const
{
    // An entry stored without a deployment has NULL there, which equals nothing in SQL, so it can
    // only match through the worker and client pair.
    return sql::scalarInt(m_db, QStringLiteral(
        "SELECT COUNT(*) FROM timesheets WHERE company_id = ? AND work_date = ? "
        "AND (deployment_id = ? OR (labour_id = ? AND client_id = ?))"),
        {companyId, workDate, deploymentId, labourId, clientId}) > 0;
}

QList<TimesheetRepository::Unbilled> TimesheetRepository::unbilledByClient(qint64 companyId, const QString &upTo) const
{
    // This filter must stay the same as the one in markBilled(), or an invoice would total other
    // entries than it marks. An entry approved between the two calls would also be marked without
    // being in the total.
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT client_id, COUNT(*), SUM(billing_amount), MIN(work_date), MAX(work_date) FROM timesheets "
        "WHERE company_id = ? AND status = 'Approved' AND invoice_id IS NULL AND work_date <= ? "
        "GROUP BY client_id ORDER BY client_id"),
        {companyId, upTo});
    QList<Unbilled> list;
    // Values are read by position, so the order of the SELECT columns and of the Unbilled fields
    // must change together.
    while (query.next())
        list.append({query.value(0).toLongLong(), query.value(1).toLongLong(), sql::round3(query.value(2).toDouble()),
                     query.value(3).toString(), query.value(4).toString()});
    return list;
}

qint64 TimesheetRepository::markBilled(qint64 companyId, qint64 clientId, const QString &upTo, qint64 invoiceId) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "UPDATE timesheets SET invoice_id = ? WHERE company_id = ? AND client_id = ? AND status = 'Approved' "
        "AND invoice_id IS NULL AND work_date <= ?"),
        {invoiceId, companyId, clientId, upTo});
    return query.numRowsAffected();
}

double TimesheetRepository::billingBetween(qint64 companyId, const QString &from, const QString &to) const
{
    // Counts entries of every status, invoiced or not, unlike unbilledByClient().
    return sql::scalarDouble(m_db, QStringLiteral(
        "SELECT SUM(billing_amount) FROM timesheets WHERE company_id = ? AND work_date >= ? AND work_date <= ?"),
        {companyId, from, to});
}

QJsonArray TimesheetRepository::hoursByWorker(qint64 companyId, const QString &from, const QString &to) const
{
    // Status is not filtered here either. Two entries of one worker on the same date add up their
    // hours but count as one day worked.
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT l.id, l.badge_no, l.first_name, l.last_name, l.hourly_cost_rate, "
        "SUM(t.regular_hours) AS regular_hours, SUM(t.overtime_hours) AS overtime_hours, "
        "COUNT(DISTINCT t.work_date) AS days_worked, l.national_id, l.passport_no, l.bank_code, l.bank_account "
        "FROM timesheets t JOIN labours l ON l.id = t.labour_id "
        "WHERE t.company_id = ? AND t.work_date >= ? AND t.work_date <= ? "
        "GROUP BY l.id, l.badge_no, l.first_name, l.last_name, l.hourly_cost_rate, l.national_id, l.passport_no, "
        "l.bank_code, l.bank_account ORDER BY l.badge_no, l.id"),
        {companyId, from, to});
    return sql::rows(query);
}
