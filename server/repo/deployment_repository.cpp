#include "repo/deployment_repository.h"

#include "storage/sql.h"

#include <QDateTime>

DeploymentRepository::DeploymentRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QByteArray DeploymentRepository::list(qint64 companyId) const
{
    return sql::jsonRows(m_db, QStringLiteral(
        "SELECT d.id, d.labour_id, d.client_id, l.first_name, l.last_name, l.badge_no, l.trade_name, "
        "c.company_name AS client_name, s.name AS site_name, d.start_date, d.shift_type, d.agreed_hourly_rate, "
        "d.agreed_ot_rate, d.notes, d.status "
        "FROM deployments d JOIN labours l ON l.id = d.labour_id JOIN clients c ON c.id = d.client_id "
        "JOIN sites s ON s.id = d.site_id WHERE d.company_id = ? ORDER BY d.id DESC"),
        {companyId});
}

qint64 DeploymentRepository::insert(qint64 companyId, const NewDeployment &d) const
{
    return sql::insert(m_db, QStringLiteral(
        "INSERT INTO deployments (company_id, labour_id, client_id, site_id, start_date, agreed_hourly_rate, "
        "agreed_ot_rate, shift_type, notes, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Active', ?)"),
        {companyId, d.labourId, d.clientId, d.siteId, d.startDate, sql::round3(d.agreedHourlyRate),
         sql::round3(d.agreedOtRate), d.shiftType, d.notes, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
}

bool DeploymentRepository::hasActive(qint64 companyId, qint64 labourId) const
{
    return sql::scalarInt(m_db, QStringLiteral("SELECT COUNT(*) FROM deployments WHERE company_id = ? AND labour_id = ? AND status = 'Active'"),
                          {companyId, labourId}) > 0;
}

namespace {
ActiveDeployment activeFrom(const sql::Query &query)
{
    return {query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toLongLong(), query.value(3).toString(),
            query.value(4).toDouble(), query.value(5).toDouble()};
}
} // namespace

std::optional<ActiveDeployment> DeploymentRepository::findActiveLocked(qint64 companyId, qint64 id) const
{
    const bool rowLocks = m_db.driverName() == QLatin1String("QPSQL");
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT id, labour_id, client_id, start_date, agreed_hourly_rate, agreed_ot_rate FROM deployments "
        "WHERE company_id = ? AND id = ? AND status = 'Active'%1").arg(rowLocks ? QStringLiteral(" FOR UPDATE") : QString()),
        {companyId, id});
    if (!query.next())
        return std::nullopt;
    const ActiveDeployment found = activeFrom(query);
    query.finish();
    return found;
}

std::vector<ActiveDeployment> DeploymentRepository::activeWithoutEntry(qint64 companyId, const QString &day) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT d.id, d.labour_id, d.client_id, d.start_date, d.agreed_hourly_rate, d.agreed_ot_rate FROM deployments d "
        "WHERE d.company_id = ? AND d.status = 'Active' AND d.start_date <= ? AND NOT EXISTS ("
        "SELECT 1 FROM timesheets t WHERE t.company_id = d.company_id AND t.work_date = ? "
        "AND (t.deployment_id = d.id OR (t.labour_id = d.labour_id AND t.client_id = d.client_id))) ORDER BY d.id"),
        {companyId, day, day});
    std::vector<ActiveDeployment> list;
    while (query.next())
        list.push_back(activeFrom(query));
    return list;
}
