#pragma once
// A worker's posting to a client site (read only).

#include <QJsonObject>
#include <QString>

#include "models/record_schema.h"

struct Deployment {
    int id = 0;
    QString worker_name;              // "first_name" + " " + "last_name", trimmed
    QString badge_no;
    QString trade_name;
    QString client_name;
    QString site_name = QStringLiteral("Default Site");
    QString start_date;
    QString shift_type = QStringLiteral("Day Shift");
    double agreed_hourly_rate = 3.5;  // the client's hourly rate for this posting
    QString status = QStringLiteral("Active");

    static Deployment fromJson(const QJsonObject &row);
    // The fields, each with its key (the reader and the gateway follow it).
    static const RecordSchema<Deployment> &schema();

    bool operator==(const Deployment &) const = default;
};

// Only texts and numbers: a list of records may move them in memory as bytes.
Q_DECLARE_TYPEINFO(Deployment, Q_RELOCATABLE_TYPE);
