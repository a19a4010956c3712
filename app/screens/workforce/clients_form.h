#pragma once
// The new-client dialog's values, when Save Contractor may go ahead and the
// client it saves.

#include "models/choice.h"
#include "models/client.h"

#include <QList>
#include <QString>

struct ClientForm {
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

    static inline const QString companyNameLabel = QStringLiteral("Company Name *");
    QString currencyCode = QStringLiteral("OMR");   // of the credit limit's label

    // Why Save Contractor cannot go ahead, naming the field as the dialog
    // labels it: a blank company name, a credit limit that is not a number or
    // lies outside 0 to 10,000,000. Empty when it can.
    QString problem() const;
    bool canSave() const { return problem().isEmpty(); }
    // A new client (id 0, only when canSave()): texts trimmed, city "Muscat",
    // no client code, the credit limit as typed ("15,000" is 15000), nothing
    // due, "Active".
    Client toClient() const;
};
