#pragma once
// One entry of the company's record of changes: who did what to which record,
// when, and for updates the fields with their old and new values.

#include <QJsonObject>
#include <QList>
#include <QString>

struct ChangeRecord {
    struct Field {
        QString name;
        QString oldValue;   // empty for a created record's field
        QString newValue;
        bool hasOld = false;

        bool operator==(const Field &) const = default;
    };

    qint64 id = 0;
    QString at;          // ISO time (UTC)
    QString userName;    // "First Last" of the user; may be empty
    QString userEmail;
    QString action;      // "create", "update", "disable", "sign-in", ...
    QString recordType;  // "worker", "client", "user", ...
    qint64 recordId = 0; // 0 when the change names no record
    QList<Field> fields;
    QString address;     // where the request came from (sign-ins)

    // Reads the server's change object ("id", "at", "user_name", "user_email",
    // "action", "record_type", "record_id", "fields": [{"field", "old"?, "new"}]).
    // Field values of any JSON kind become their text (null: empty).
    static ChangeRecord fromJson(const QJsonObject &row);

    // The user's name, else the e-mail, else "System".
    QString who() const;
    // "Worker #12"; just "Worker" without a record id.
    QString record() const;
    // "status: Available → Deployed; notes: — → x": each field with its old and
    // new value, "—" for an empty one. A created record's fields as "name:
    // value", the empty ones left out. Without fields, "from <address>" when
    // the change has one (a sign-in).
    QString changes() const;

    bool operator==(const ChangeRecord &) const = default;
};
