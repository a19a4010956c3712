#include "deployment.h"

#include "record_fields.h"

Deployment Deployment::fromJson(const QJsonObject &row)
{
    using namespace fields;
    Deployment d;
    d.worker_name = name(row);
    d.badge_no = text(row, "badge_no");
    d.trade_name = text(row, "trade_name");
    d.client_name = text(row, "client_name");
    d.site_name = text(row, "site_name", QStringLiteral("Default Site"));
    d.start_date = text(row, "start_date");
    d.shift_type = text(row, "shift_type", QStringLiteral("Day Shift"));
    d.agreed_hourly_rate = real(row, "agreed_hourly_rate", 3.5);
    return d;
}
