#include "timesheet.h"


const RecordSchema<Timesheet> &Timesheet::schema()
{
    static const RecordSchema<Timesheet> s{
        {"work_date", &Timesheet::work_date},
        {"", &Timesheet::worker_name},
        {"badge_no", &Timesheet::badge_no},
        {"trade_name", &Timesheet::trade_name},
        {"client_name", &Timesheet::client_name},
        {"regular_hours", &Timesheet::regular_hours},
        {"overtime_hours", &Timesheet::overtime_hours},
        {"hourly_billing_rate", &Timesheet::hourly_billing_rate},
        {"billing_amount", &Timesheet::billing_amount},
        {"status", &Timesheet::status},
    };
    return s;
}

Timesheet Timesheet::fromJson(const QJsonObject &row)
{
    return schema().read(row);
}
