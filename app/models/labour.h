#pragma once
// A worker ("labour"). A value: built once by its reader or its constructor.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "models/record_schema.h"

#include "models/ordered_json.h"

struct Labour {
    int id = 0;
    QString badge_no;
    QString first_name;
    QString last_name;
    QString nationality;
    QString trade_name = QStringLiteral("General Helper");
    QString skill_level = QStringLiteral("Skilled");
    QString mobile;
    QString passport_no;
    QString passport_expiry;          // a date as the server gives it
    QString national_id;
    QString id_expiry;                // date
    QString visa_status = QStringLiteral("Valid");
    QString visa_expiry;              // date or date-time
    double hourly_cost_rate = 1.5;    // what the agency pays per hour
    double hourly_billing_rate = 3.0; // what the client is billed per hour
    QString camp_location = QStringLiteral("Main Camp");
    QString status = QStringLiteral("Available");
    QString notes;
    // For the WPS Salary Information File: the bank's code (BIC) and the
    // salary account (IBAN); empty until the worker gives them.
    QString bank_code;
    QString bank_account;

    Labour() = default;
    Labour(int id, QString badge_no, QString first_name, QString last_name, QString nationality,
           QString trade_name, QString skill_level, QString mobile, QString passport_no,
           QString passport_expiry, QString national_id, QString id_expiry, QString visa_status,
           QString visa_expiry, double hourly_cost_rate, double hourly_billing_rate,
           QString camp_location, QString status, QString notes);

    static Labour fromJson(const QJsonObject &row);
    // The fields, each with its key (the reader, toJson and the gateway follow it).
    static const RecordSchema<Labour> &schema();
    // Every field under its key, in the order above.
    OrderedJsonObject toJson() const;

    // first_name + " " + last_name, trimmed.
    QString fullName() const;

    // Calendar days from today's local date to the local date on which the
    // visa expires (0 on the expiry day itself, 1 the day before, negative once
    // past); 999 when visa_expiry is empty or not a date. Accepted: YYYY-MM-DD,
    // optionally followed by T or a blank and HH:MM, HH:MM:SS or
    // HH:MM:SS.ffffff (1-6 digits), optionally followed by Z or a zone offset
    // (+HH, +HHMM, +HH:MM); and YYYYMMDD. Without a zone the text is local time;
    // with one, the moment is taken to local time for its date.
    int daysUntilVisaExpiry() const;
    // The same, counted from the local date of `now` instead of today.
    int daysUntilVisaExpiry(const QDateTime &now) const;

    bool operator==(const Labour &) const = default;
};

// Only texts and numbers: a list of records may move them in memory as bytes.
Q_DECLARE_TYPEINFO(Labour, Q_RELOCATABLE_TYPE);
