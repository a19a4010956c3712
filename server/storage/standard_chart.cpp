#include "storage/standard_chart.h"

#include "storage/sql.h"

namespace StandardChart {

const std::vector<AccountSpec> &accounts()
{
    static const std::vector<AccountSpec> chart = {
        {"1010", "Bank Muscat Current Account", "Asset", "Bank"},
        {"1020", "Petty Cash", "Asset", "Cash"},
        {"1100", "Accounts Receivable - Clients", "Asset", "Receivable"},
        {"1200", "Visa & Labour Card Deposits", "Asset", "Deposit"},
        {"2010", "Accounts Payable - Suppliers", "Liability", "Payable"},
        {"2100", "VAT Output Payable (5%)", "Liability", "Tax"},
        {"2200", "Accrued Worker Wages (WPS)", "Liability", "Payroll"},
        {"3000", "Owner's Capital", "Equity", "Capital"},
        {"4000", "Manpower Supply Revenue", "Income", "Operating Revenue"},
        {"5000", "Worker Direct Wages (WPS)", "Expense", "Direct Cost"},
        {"5100", "Camp Rent", "Expense", "Operating"},
        {"5200", "Transport & Bus Fuel", "Expense", "Operating"},
        {"5300", "Visa & Medical Govt Fees", "Expense", "Operating"},
        {"5400", "Safety Shoes & PPE", "Expense", "Operating"},
        {"5500", "Worker Catering / Mess", "Expense", "Operating"},
    };
    return chart;
}

void createFor(const QSqlDatabase &db, qint64 companyId)
{
    for (const AccountSpec &account : accounts()) {
        sql::exec(db, QStringLiteral("INSERT INTO accounts (company_id, code, name, type, subtype) VALUES (?, ?, ?, ?, ?)"),
                  {companyId, QString::fromUtf8(account.code), QString::fromUtf8(account.name),
                   QString::fromUtf8(account.type), QString::fromUtf8(account.subtype)});
    }
}

} // namespace StandardChart
