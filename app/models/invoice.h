#pragma once
// A client invoice (read only).

#include <QJsonObject>
#include <QString>

#include "models/record_schema.h"

struct Invoice {
    QString invoice_no;
    QString client_name;
    QString invoice_date;
    QString due_date;
    QString period_start;
    QString period_end;
    double subtotal = 0;
    double vat_rate = 5.0;            // a percentage
    double vat_amount = 0;
    double grand_total = 0;
    double balance_amount = 0;
    QString status = QStringLiteral("Sent");

    static Invoice fromJson(const QJsonObject &row);
    // The fields, each with its key (the reader and the gateway follow it).
    static const RecordSchema<Invoice> &schema();

    bool operator==(const Invoice &) const = default;
};

// Only texts and numbers: a list of records may move them in memory as bytes.
Q_DECLARE_TYPEINFO(Invoice, Q_RELOCATABLE_TYPE);
