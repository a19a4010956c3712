#pragma once

#include <QSqlDatabase>

#include <vector>

// The standard chart every company's books start with: banks, receivables,
// tax and wage liabilities, capital, manpower revenue, direct wages and the
// operating expense heads that expense vouchers post to. Part of the schema:
// the migration step that brought accounts gave it to the companies made
// before it, and every new company gets it (CompanyRepository::create). The
// codes that postings name are ChartOfAccounts's.
struct AccountSpec {
    const char *code;
    const char *name;
    const char *type;    // Asset, Liability, Equity, Income, Expense
    const char *subtype;
};

namespace StandardChart {

const std::vector<AccountSpec> &accounts();
// Writes the standard chart's accounts for one company.
void createFor(const QSqlDatabase &db, qint64 companyId);

} // namespace StandardChart
