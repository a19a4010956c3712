#pragma once

#include <QSqlDatabase>
#include <QString>

#include <vector>

// The standard chart every company starts with: banks, receivables, tax and
// wage liabilities, capital, manpower revenue, direct wages and the operating
// expense heads that expense vouchers post to.
struct AccountSpec {
    const char *code;
    const char *name;
    const char *type;    // Asset, Liability, Equity, Income, Expense
    const char *subtype;
};

namespace ChartOfAccounts {

inline constexpr const char *Bank = "1010";
inline constexpr const char *Receivables = "1100";
inline constexpr const char *VatPayable = "2100";
inline constexpr const char *Capital = "3000";
inline constexpr const char *Revenue = "4000";
inline constexpr const char *DirectWages = "5000";

const std::vector<AccountSpec> &standard();
void createFor(const QSqlDatabase &db, qint64 companyId);
// The expense account for one of the expense categories the client sends
// ("Camp Rent", "Transport", "Visa & Medical", "PPE & Safety", "Catering");
// empty when the category is unknown.
QString expenseAccountFor(const QString &category);
QStringList expenseCategories();

} // namespace ChartOfAccounts
