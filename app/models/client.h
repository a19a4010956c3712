#pragma once
// A client company. A value: built once by its reader or its constructor.

#include <QJsonObject>
#include <QString>

#include "models/record_schema.h"

#include "models/ordered_json.h"

struct Client {
    int id = 0;
    QString company_name;
    QString client_code;
    QString contact_person;
    QString email;
    QString phone;
    QString cr_tax_number;
    QString address;
    QString city = QStringLiteral("Muscat");
    QString payment_terms = QStringLiteral("Net 30");
    double credit_limit = 10000;
    double balance_due = 0;
    QString status = QStringLiteral("Active");

    Client() = default;
    Client(int id, QString company_name, QString client_code, QString contact_person,
           QString email, QString phone, QString cr_tax_number, QString address,
           QString city, QString payment_terms, double credit_limit, double balance_due,
           QString status);

    // Reads one REST object or gateway row; missing keys, nulls and unparsable
    // numbers take the field's default.
    static Client fromJson(const QJsonObject &row);
    // The fields, each with its key (the reader, toJson and the gateway follow it).
    static const RecordSchema<Client> &schema();
    // Every field under its key, in the order above (integers, numbers, texts).
    OrderedJsonObject toJson() const;

    bool operator==(const Client &) const = default;
};

// Only texts and numbers: a list of records may move them in memory as bytes.
Q_DECLARE_TYPEINFO(Client, Q_RELOCATABLE_TYPE);
