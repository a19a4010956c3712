#include "timesheet.h"

#include "record_fields.h"

Timesheet Timesheet::fromJson(const QJsonObject &row)
{
    using namespace fields;
    Timesheet t;
    t.work_date = text(row, "work_date");
    t.worker_name = name(row);
    t.badge_no = text(row, "badge_no");
    t.trade_name = text(row, "trade_name");
    t.client_name = text(row, "client_name");
    t.regular_hours = real(row, "regular_hours", 8.0);
    t.overtime_hours = real(row, "overtime_hours", 0);
    t.hourly_billing_rate = real(row, "hourly_billing_rate", 3.5);
    t.billing_amount = real(row, "billing_amount", 0);
    t.status = text(row, "status", QStringLiteral("Approved"));
    return t;
}
