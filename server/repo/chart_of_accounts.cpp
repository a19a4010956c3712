#include "repo/chart_of_accounts.h"

#include "storage/sql.h"

#include <QStringList>

namespace ChartOfAccounts {

const std::vector<AccountSpec> &standard()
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
    for (const AccountSpec &account : standard()) {
        sql::exec(db, QStringLiteral("INSERT INTO accounts (company_id, code, name, type, subtype) VALUES (?, ?, ?, ?, ?)"),
                  {companyId, QString::fromUtf8(account.code), QString::fromUtf8(account.name),
                   QString::fromUtf8(account.type), QString::fromUtf8(account.subtype)});
    }
}

namespace {
struct CategoryAccount {
    const char *category;
    const char *code;
};
constexpr CategoryAccount categoryAccounts[] = {
    {"Camp Rent", "5100"}, {"Transport", "5200"}, {"Visa & Medical", "5300"},
    {"PPE & Safety", "5400"}, {"Catering", "5500"},
};
} // namespace

QString expenseAccountFor(const QString &category)
{
    for (const auto &entry : categoryAccounts)
        if (category == QLatin1String(entry.category))
            return QString::fromLatin1(entry.code);
    return {};
}

QStringList expenseCategories()
{
    QStringList names;
    for (const auto &entry : categoryAccounts)
        names << QString::fromUtf8(entry.category);
    return names;
}

} // namespace ChartOfAccounts
