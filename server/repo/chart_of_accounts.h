#pragma once

#include <QString>
#include <QStringList>

// The accounts of the standard chart (StandardChart) that postings name, and
// the expense heads the client's expense categories post to.
namespace ChartOfAccounts {

inline constexpr const char *Bank = "1010";
inline constexpr const char *Receivables = "1100";
inline constexpr const char *VatPayable = "2100";
inline constexpr const char *Capital = "3000";
inline constexpr const char *Revenue = "4000";
inline constexpr const char *DirectWages = "5000";

// The expense account for one of the expense categories the client sends
// ("Camp Rent", "Transport", "Visa & Medical", "PPE & Safety", "Catering");
// empty when the category is unknown.
QString expenseAccountFor(const QString &category);
QStringList expenseCategories();

} // namespace ChartOfAccounts
