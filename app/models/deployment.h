#pragma once
// A worker's posting to a client site (read only).

#include <QJsonObject>
#include <QString>

struct Deployment {
    QString worker_name;              // "first_name" + " " + "last_name", trimmed
    QString badge_no;
    QString trade_name;
    QString client_name;
    QString site_name = QStringLiteral("Default Site");
    QString start_date;
    QString shift_type = QStringLiteral("Day Shift");
    double agreed_hourly_rate = 3.5;  // the client's hourly rate for this posting

    static Deployment fromJson(const QJsonObject &row);

    bool operator==(const Deployment &) const = default;
};
