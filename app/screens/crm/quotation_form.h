#pragma once
// The new manpower quotation dialog's values, when "Send Quotation" may go
// ahead, the numbers read from its fields and the request body they make.
//
//   QuotationForm f;  f.client = "Galfar";      // headcount "10", rate "4.50"
//   f.headcountValue()   -> 10
//   f.rateValue()        -> 4.5
//   f.estimatedValue()   -> 28080               (10 × 4.5 × 208 hours × 3 months)

#include "models/ordered_json.h"

#include <QString>

struct QuotationForm {
    static inline const QString clientLabel = QStringLiteral("Client Contractor *");
    static inline const QString headcountLabel = QStringLiteral("Headcount Needed");

    QString client;
    QString contactPerson;
    QString phone;
    QString trade = QStringLiteral("Certified Electricians");
    QString headcount = QStringLiteral("10");
    QString rate = QStringLiteral("4.50");
    QString salesRep = QStringLiteral("Fahad Al-Qurmazi");

    // "Offered Billing Rate (" + currency code + "/h)".
    static QString rateLabel(const QString &currencyCode);

    QString currencyCode = QStringLiteral("OMR");   // of the rate's label

    // Why Send Quotation cannot go ahead, naming the field as the dialog labels
    // it: a blank client, a headcount that is not a whole number from 1 to
    // 1,000, a rate that is not a number from 0 to 1,000. Empty when it can.
    QString problem() const;
    bool canSend() const { return problem().isEmpty(); }
    // The fields' numbers as typed (only when canSend()).
    int headcountValue() const;
    double rateValue() const;
    // headcount × rate × 208 × 3, multiplied from the left in real arithmetic.
    double estimatedValue() const;

    // "client_name", "contact_person", "mobile", "trade_requested",
    // "headcount_requested", "offered_hourly_rate", "estimated_contract_value",
    // "salesperson_name"; texts trimmed.
    OrderedJsonObject body() const;
};
