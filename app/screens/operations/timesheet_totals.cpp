#include "screens/operations/timesheet_totals.h"

#include "ui/amount.h"

TimesheetTotals TimesheetTotals::of(const std::vector<Timesheet> &entries)
{
    TimesheetTotals t;
    for (const Timesheet &e : entries) {
        t.regularHours += e.regular_hours;
        t.overtimeHours += e.overtime_hours;
        t.billingAmount += e.billing_amount;
    }
    return t;
}

QString TimesheetTotals::regularText() const
{
    return formatNumber(regularHours, 1) + QStringLiteral(" hrs");
}

QString TimesheetTotals::overtimeText() const
{
    return formatNumber(overtimeHours, 1) + QStringLiteral(" hrs");
}

QString TimesheetTotals::billingText(const QString &currencyCode) const
{
    return formatAmount(billingAmount, 2, currencyCode);
}
