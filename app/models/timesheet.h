#pragma once
// One day's hours of one worker (read only).

#include <QJsonObject>
#include <QString>

#include "models/record_schema.h"

struct Timesheet {
    QString work_date;
    QString worker_name;              // "first_name" + " " + "last_name", trimmed
    QString badge_no;
    QString trade_name;
    QString client_name;
    double regular_hours = 8.0;
    double overtime_hours = 0;
    double hourly_billing_rate = 3.5;
    double billing_amount = 0;
    QString status = QStringLiteral("Approved");

    static Timesheet fromJson(const QJsonObject &row);
    // The fields, each with its key (the reader and the gateway follow it).
    static const RecordSchema<Timesheet> &schema();

    bool operator==(const Timesheet &) const = default;
};

// Only texts and numbers: a list of records may move them in memory as bytes.
Q_DECLARE_TYPEINFO(Timesheet, Q_RELOCATABLE_TYPE);
