#include "service/payroll_service.h"

#include "repo/timesheet_repository.h"
#include "service/company_lookup.h"
#include "service/pay_period.h"
#include "storage/database.h"
#include "storage/sql.h"

#include <QJsonObject>

PayrollService::PayrollService(Database &database)
    : m_database(database)
{
}

QJsonArray PayrollService::run(const QString &dataId, const QString &month)
{
    const PayPeriod period = PayPeriod::month(month);
    const Company company = requireCompany(m_database.connection(), dataId);
    return run(company.id, period);
}

QJsonArray PayrollService::run(qint64 companyId, const PayPeriod &period)
{
    const QJsonArray hours = TimesheetRepository(m_database.connection()).hoursByWorker(companyId, period.from(), period.to());
    QJsonArray rows;
    for (const QJsonValue &value : hours) {
        const QJsonObject worker = value.toObject();
        const double rate = worker.value(QStringLiteral("hourly_cost_rate")).toDouble();
        const double regular = worker.value(QStringLiteral("regular_hours")).toDouble();
        const double overtime = worker.value(QStringLiteral("overtime_hours")).toDouble();
        const double basic = sql::round3(regular * rate);
        const double ot = sql::round3(overtime * rate * overtimeFactor);
        const double allowances = 0;
        const QString name = (worker.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                              + worker.value(QStringLiteral("last_name")).toString()).trimmed();
        rows.append(QJsonObject{
            {QStringLiteral("labour_id"), worker.value(QStringLiteral("id"))},
            {QStringLiteral("badge_no"), worker.value(QStringLiteral("badge_no"))},
            {QStringLiteral("labour_name"), name},
            {QStringLiteral("regular_hours"), sql::round3(regular)},
            {QStringLiteral("overtime_hours"), sql::round3(overtime)},
            {QStringLiteral("total_hours"), sql::round3(regular + overtime)},
            {QStringLiteral("hourly_cost_rate"), sql::round3(rate)},
            {QStringLiteral("basic_wage"), basic},
            {QStringLiteral("ot_amount"), ot},
            {QStringLiteral("allowances"), allowances},
            {QStringLiteral("net_salary"), sql::round3(basic + ot + allowances)},
            {QStringLiteral("payment_method"), QStringLiteral("WPS Bank Transfer")},
            {QStringLiteral("status"), QStringLiteral("Calculated")},
            {QStringLiteral("period_start"), period.from()},
            {QStringLiteral("period_end"), period.to()},
            // What the WPS Salary Information File needs besides the wages.
            {QStringLiteral("days_worked"), worker.value(QStringLiteral("days_worked"))},
            {QStringLiteral("national_id"), worker.value(QStringLiteral("national_id"))},
            {QStringLiteral("passport_no"), worker.value(QStringLiteral("passport_no"))},
            {QStringLiteral("bank_code"), worker.value(QStringLiteral("bank_code"))},
            {QStringLiteral("bank_account"), worker.value(QStringLiteral("bank_account"))},
        });
    }
    return rows;
}

double PayrollService::total(const QJsonArray &rows)
{
    double sum = 0;
    for (const QJsonValue &row : rows)
        sum += row.toObject().value(QStringLiteral("net_salary")).toDouble();
    return sql::round3(sum);
}
