#pragma once
// The operating expense dialog's values, prefilled afresh each time it opens,
// its five categories (shown text, value sent) and the request body they make.

#include "models/choice.h"
#include "models/ordered_json.h"

#include <QList>
#include <QString>

struct ExpenseForm {
    static const QList<Choice> &categories();
    static inline const QString defaultCategory = QStringLiteral("Camp Rent");

    QString category = defaultCategory; // a category value; empty counts as the default
    QString description = QStringLiteral("Staff accommodation rent");
    QString amount = QStringLiteral("450.00");
    QString referenceNo = QStringLiteral("TRX-10293");

    // "Amount (" + currency code + ")".
    static QString amountLabel(const QString &currencyCode);

    QString currencyCode = QStringLiteral("OMR");   // of the amount's label

    // Why the dialog cannot post, naming the field as it is labelled: an
    // amount that is not a number, not above 0 or above 10,000,000. Empty when
    // it can.
    QString problem() const;
    // The amount as typed ("1,200.00" is 1200; only when problem() is empty).
    double amountValue() const;

    // "category", "description", "amount", "reference_no", texts trimmed.
    OrderedJsonObject body() const;
};
