#include "service/dashboard_service.h"

#include "repo/chart_of_accounts.h"
#include "repo/labour_repository.h"
#include "repo/ledger_repository.h"
#include "repo/record_schema.h"
#include "repo/record_table.h"
#include "repo/timesheet_repository.h"
#include "service/company_lookup.h"
#include "service/iso_date.h"
#include "service/pay_period.h"
#include "service/payroll_service.h"
#include "storage/database.h"
#include "storage/sql.h"

#include <QJsonArray>

#include <cmath>

DashboardService::DashboardService(Database &database)
    : m_database(database)
{
}

QJsonObject DashboardService::summary(const QString &dataId)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);

    qint64 total = 0, deployed = 0, available = 0;
    for (const LabourRepository::StatusCount &group : LabourRepository(db).countByStatus(company.id)) {
        total += group.count;
        if (group.status == QLatin1String("Deployed"))
            deployed = group.count;
        else if (group.status == QLatin1String("Available"))
            available = group.count;
    }
    const qint64 clients = RecordTable(db, clientSchema()).count(company.id);
    // What clients owe, net of the credit a receipt's remainder left: the
    // receivables account of the ledger, the same figure as the accounting
    // summary's and the sum of the clients' balances.
    const double receivables = LedgerRepository(db).balance(company.id, QString::fromLatin1(ChartOfAccounts::Receivables));
    const PayPeriod month = PayPeriod::month();
    const double billing = sql::round3(TimesheetRepository(db).billingBetween(company.id, month.from(), month.to()));
    const double wages = PayrollService::total(PayrollService(m_database).run(company.id, month));

    // Visas that expire within the window, and every visa date that cannot be
    // read (a value stored before dates were checked): an unreadable date is
    // an alert of its own, never silently dropped. The repository narrows the
    // rows to those two kinds; the exact date check is IsoDate's.
    const QDate limit = QDate::currentDate().addDays(visaWindowDays);
    QJsonArray expiring;
    for (QJsonObject alert : LabourRepository(db).visasDueBy(company.id, limit, m_database.dialect())) {
        const QDate expiry = IsoDate::parse(alert.value(QStringLiteral("visa_expiry")).toString());
        if (expiry.isValid() && expiry > limit)
            continue;
        alert.insert(QStringLiteral("visa_date_unreadable"), !expiry.isValid());
        expiring.append(alert);
    }
    const int rate = total > 0 ? int(std::round(double(deployed) * 100.0 / double(total))) : 0;
    return QJsonObject{
        {QStringLiteral("totalLabours"), total},
        {QStringLiteral("deployedLabours"), deployed},
        {QStringLiteral("availableLabours"), available},
        {QStringLiteral("benchUtilizationRate"), rate},
        {QStringLiteral("totalClients"), clients},
        {QStringLiteral("receivables"), receivables},
        {QStringLiteral("monthlyBilling"), billing},
        {QStringLiteral("monthlyWages"), wages},
        {QStringLiteral("netMargin"), sql::round3(billing - wages)},
        {QStringLiteral("expiringVisasCount"), expiring.size()},
        {QStringLiteral("expiringVisas"), expiring},
    };
}
