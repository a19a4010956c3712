#include "deployment.h"


const RecordSchema<Deployment> &Deployment::schema()
{
    static const RecordSchema<Deployment> s{
        {"id", &Deployment::id},
        {"", &Deployment::worker_name},
        {"badge_no", &Deployment::badge_no},
        {"trade_name", &Deployment::trade_name},
        {"client_name", &Deployment::client_name},
        {"site_name", &Deployment::site_name},
        {"start_date", &Deployment::start_date},
        {"shift_type", &Deployment::shift_type},
        {"agreed_hourly_rate", &Deployment::agreed_hourly_rate},
        {"status", &Deployment::status},
    };
    return s;
}

Deployment Deployment::fromJson(const QJsonObject &row)
{
    return schema().read(row);
}
