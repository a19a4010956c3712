#pragma once
// The new manpower quotation dialog's values, when "Send Quotation" may go
// ahead, the numbers read from its fields and the request body they make.
//
//   QuotationForm f;  f.client = "Galfar";      // headcount "10", rate "4.50"
//   f.headcountValue()   -> 10
//   f.rateValue()        -> 4.5
//   f.estimatedValue()   -> 28080               (10 × 4.5 × 208 hours × 3 months)

#include "net/ordered_json.h"

#include <QString>

struct QuotationForm {
    static constexpr int kDefaultHeadcount = 10;
    static constexpr double kDefaultRate = 3.5;

    QString client;
    QString contactPerson;
    QString phone;
    QString trade = QStringLiteral("Certified Electricians");
    QString headcount = QStringLiteral("10");
    QString rate = QStringLiteral("4.50");
    QString salesRep = QStringLiteral("Fahad Al-Qurmazi");

    // "Offered Billing Rate (" + currency code + "/h)".
    static QString rateLabel(const QString &currencyCode);

    // Sends only with a client name that is not blank.
    bool canSend() const;
    // The headcount field as a whole number (blanks around it ignored); 10 when
    // it is not one ("12.5", "ten").
    int headcountValue() const;
    // The rate field as a decimal number (blanks around it ignored); 3.5 when
    // it is not one.
    double rateValue() const;
    // headcount × rate × 208 × 3, multiplied from the left in real arithmetic.
    double estimatedValue() const;

    // "client_name", "contact_person", "mobile", "trade_requested",
    // "headcount_requested", "offered_hourly_rate", "estimated_contract_value",
    // "salesperson_name"; texts trimmed.
    OrderedJsonObject body() const;
};
