#pragma once
// The mobilisation dialog's values: who goes where, at which rates and shift,
// and the deployment request that Confirm Mobilization posts.

#include "models/choice.h"
#include "models/client.h"
#include "models/labour.h"
#include "models/ordered_json.h"

#include <QDate>
#include <QList>
#include <QString>

struct MobilisationForm {
    // Shift types, label then stored value.
    static const QList<Choice> &shiftChoices();
    static inline const QString defaultShift = QStringLiteral("Day Shift");

    // The workers that can be mobilised: status exactly "Available", in loaded order.
    static QList<Labour> bench(const QList<Labour> &workers);
    // The client a mobilisation goes to when the agency has none loaded.
    static Client placeholderClient();
    // fullName + " (" + badge + " - " + trade + ")".
    static QString workerLabel(const Labour &worker);
    // "Agreed Hourly Rate (OMR)" / "Agreed OT Rate (OMR)".
    static QString hourlyRateLabel(const QString &currencyCode);
    static QString otRateLabel(const QString &currencyCode);
    // The rates proposed for a worker: the billing rate with 2 decimals, and
    // the billing rate × 1.25 with 2 decimals, halves away from zero (2.5 -> 3.13).
    static QString proposedHourlyRate(double billingRate);
    static QString proposedOtRate(double billingRate);

    int labourId = 0;
    int clientId = 1;
    QString hourlyRate;
    QString otRate;
    QString shiftType = defaultShift;
    QString notes;

    QString currencyCode = QStringLiteral("OMR");   // of the rates' labels

    // Why Confirm Mobilization cannot go ahead, naming the field as the dialog
    // labels it: a rate that is not a number from 0 to 1,000. Empty when it can.
    QString problem() const;
    // The rate texts as typed (only when problem() is empty).
    double hourlyRateValue() const;
    double otRateValue() const;
    // The deployment request body, keys in this order: labour_id, client_id,
    // site_id (always 1), start_date (`today` as YYYY-MM-DD), agreed_hourly_rate,
    // agreed_ot_rate, shift_type, notes (trimmed).
    OrderedJsonObject requestBody(const QDate &today) const;
};
