#include "repo/chart_of_accounts.h"

#include <QStringList>

namespace ChartOfAccounts {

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
