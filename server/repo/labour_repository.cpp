#include "repo/labour_repository.h"

#include "storage/sql.h"

LabourRepository::LabourRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QList<LabourRepository::StatusCount> LabourRepository::countByStatus(qint64 companyId) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral("SELECT status, COUNT(*) FROM labours WHERE company_id = ? "
                                                      "GROUP BY status ORDER BY status"),
                                 {companyId});
    QList<StatusCount> counts;
    while (query.next())
        counts.append({query.value(0).toString(), query.value(1).toLongLong()});
    return counts;
}

QList<QJsonObject> LabourRepository::visasDueBy(qint64 companyId, const QDate &limit, Dialect dialect) const
{
    const QString shaped = dialect == Dialect::Postgres
                               ? QStringLiteral("visa_expiry ~ '^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|1[0-9]|2[0-8])$'")
                               : QStringLiteral("(visa_expiry GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-2][0-9]' "
                                                "AND SUBSTR(visa_expiry, 6, 2) BETWEEN '01' AND '12' "
                                                "AND SUBSTR(visa_expiry, 9, 2) BETWEEN '01' AND '28')");
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT badge_no, first_name, last_name, trade_name, visa_expiry, status FROM labours "
        "WHERE company_id = ? AND visa_expiry <> '' AND (visa_expiry <= ? OR NOT %1) ORDER BY visa_expiry, id").arg(shaped),
        {companyId, limit.toString(Qt::ISODate)});
    QList<QJsonObject> rows;
    while (query.next())
        rows.append(sql::row(query));
    return rows;
}

void LabourRepository::markDeployed(qint64 companyId, qint64 labourId) const
{
    sql::exec(m_db, QStringLiteral("UPDATE labours SET status = 'Deployed' WHERE company_id = ? AND id = ?"), {companyId, labourId});
}
