#pragma once
// The operating expense dialog's values, prefilled afresh each time it opens,
// its five categories (shown text, value sent) and the request body they make.

#include "net/ordered_json.h"

#include <QList>
#include <QString>

struct ExpenseForm {
    struct Category {
        QString label;
        QString value;
    };
    static const QList<Category> &categories();
    static inline const QString defaultCategory = QStringLiteral("Camp Rent");

    QString category = defaultCategory; // a category value; empty counts as the default
    QString description = QStringLiteral("Staff accommodation rent");
    QString amount = QStringLiteral("450.00");
    QString referenceNo = QStringLiteral("TRX-10293");

    // "Amount (" + currency code + ")".
    static QString amountLabel(const QString &currencyCode);

    // The amount field read as a decimal number (blanks around it ignored); 0
    // when it is not a number.
    double amountValue() const;

    // "category", "description", "amount", "reference_no", texts trimmed.
    OrderedJsonObject body() const;
};
