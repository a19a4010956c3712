#pragma once
// The client payment receipt dialog's values, prefilled afresh each time it
// opens, and the request body they make.

#include "models/ordered_json.h"

#include <QString>

struct ReceiptForm {
    QString clientName = QStringLiteral("Galfar Engineering & Contracting");
    QString amount = QStringLiteral("1200.00");
    QString paymentMethod = QStringLiteral("Bank Transfer");
    QString referenceNo = QStringLiteral("FT-994812");
    QString notes = QStringLiteral("Partial payment for Sept timesheets");

    // "Amount Received (" + currency code + ")".
    static QString amountLabel(const QString &currencyCode);

    QString currencyCode = QStringLiteral("OMR");   // of the amount's label

    // Why the dialog cannot post, naming the field as it is labelled: an
    // amount that is not a number, not above 0 or above 10,000,000. Empty when
    // it can.
    QString problem() const;
    // The amount as typed ("1,200.00" is 1200; only when problem() is empty) ("1,200.00" included).
    double amountValue() const;

    // "client_id" 1 (the back end finds the client by name), "client_name",
    // "amount", "payment_method", "reference_no", "notes", texts trimmed.
    OrderedJsonObject body() const;
};
