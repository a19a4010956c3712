#include "repo/crm_repository.h"

#include "storage/sql.h"

#include <QDateTime>
#include <QJsonObject>

CrmRepository::CrmRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QByteArray CrmRepository::quotations(qint64 companyId) const
{
    return sql::jsonRows(m_db, QStringLiteral(
        "SELECT id, quote_no, client_name, contact_person, mobile, trade_requested, headcount_requested, "
        "offered_hourly_rate, estimated_contract_value, salesperson_name, stage, created_at "
        "FROM quotations WHERE company_id = ? ORDER BY id DESC"),
        {companyId});
}

qint64 CrmRepository::addQuotation(qint64 companyId, const NewQuotation &q) const
{
    return sql::insert(m_db, QStringLiteral(
        "INSERT INTO quotations (company_id, quote_no, client_name, contact_person, mobile, trade_requested, "
        "headcount_requested, offered_hourly_rate, estimated_contract_value, salesperson_name, stage, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {companyId, q.quoteNo, q.clientName, q.contactPerson, q.mobile, q.tradeRequested, q.headcount,
         sql::round3(q.offeredHourlyRate), sql::round3(q.estimatedContractValue), q.salespersonName, q.stage,
         QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
}

QJsonArray CrmRepository::agents(qint64 companyId) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT a.id, a.name, a.email, a.mobile, a.commission_rate, a.monthly_target, a.status, "
        "COALESCE(SUM(q.estimated_contract_value), 0), COUNT(q.id) "
        "FROM sales_agents a LEFT JOIN quotations q ON q.company_id = a.company_id "
        "AND q.stage = 'Contract Signed' AND LOWER(TRIM(q.salesperson_name)) = LOWER(TRIM(a.name)) "
        "WHERE a.company_id = ? GROUP BY a.id, a.name, a.email, a.mobile, a.commission_rate, a.monthly_target, a.status "
        "ORDER BY a.id"),
        {companyId});
    QJsonArray result;
    while (query.next()) {
        const double rate = query.value(4).toDouble();
        const double billed = query.value(7).toDouble();
        result.append(QJsonObject{
            {QStringLiteral("id"), query.value(0).toLongLong()},
            {QStringLiteral("name"), query.value(1).toString()},
            {QStringLiteral("email"), query.value(2).toString()},
            {QStringLiteral("mobile"), query.value(3).toString()},
            {QStringLiteral("commission_rate"), sql::round3(rate)},
            {QStringLiteral("monthly_target"), sql::round3(query.value(5).toDouble())},
            {QStringLiteral("status"), query.value(6).toString()},
            {QStringLiteral("total_billed_revenue"), sql::round3(billed)},
            {QStringLiteral("total_commission_paid"), sql::round3(billed * rate / 100.0)},
            {QStringLiteral("contracts_signed"), query.value(8).toLongLong()},
        });
    }
    return result;
}

qint64 CrmRepository::addAgent(qint64 companyId, const NewSalesAgent &a) const
{
    return sql::insert(m_db, QStringLiteral(
        "INSERT INTO sales_agents (company_id, name, email, mobile, commission_rate, monthly_target, status) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {companyId, a.name, a.email, a.mobile, a.commissionRate, a.monthlyTarget, a.status});
}
