#pragma once
// The new-client dialog's values, when Save Contractor may go ahead and the
// client it saves.

#include "models/client.h"

#include <QList>
#include <QString>

struct ClientForm {
    struct Choice {
        QString label;
        QString value;
    };
    // Payment terms, label then stored value.
    static const QList<Choice> &paymentTermsChoices();
    static inline const QString defaultTerms = QStringLiteral("Net 30");
    static inline const QString defaultCreditLimit = QStringLiteral("15000");

    QString companyName;
    QString contactPerson;
    QString phone;
    QString email;
    QString crTaxNumber;
    QString address;
    QString paymentTerms = defaultTerms;
    QString creditLimit = defaultCreditLimit;

    // "Credit Limit (" + currency code + ")".
    static QString creditLimitLabel(const QString &currencyCode);

    // Save Contractor goes ahead only with a company name that is not blank.
    bool canSave() const;
    // A new client (id 0): texts trimmed, city "Muscat", no client code, the
    // credit limit read leniently (10000 when not a number), nothing due, "Active".
    Client toClient() const;
};
