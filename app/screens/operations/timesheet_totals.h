#pragma once
// The three totals over the timesheet entries held: regular hours, overtime
// hours and the delivered billing amounts (never recomputed from hours × rate).

#include "models/timesheet.h"

#include <QString>
#include <vector>

struct TimesheetTotals {
    double regularHours = 0;
    double overtimeHours = 0;
    double billingAmount = 0;

    static TimesheetTotals of(const std::vector<Timesheet> &entries);

    // "15.5 hrs", "2.0 hrs", "1234.50 OMR".
    QString regularText() const;
    QString overtimeText() const;
    QString billingText(const QString &currencyCode) const;
};
