#pragma once
// The worker dialog's values: what its fields start with for a new or an
// edited worker, when Save Worker may go ahead, and the worker it saves.

#include "models/labour.h"

#include <QList>
#include <QString>

#include <optional>

struct LabourChoice {
    QString label;
    QString value;
};

struct LabourForm {
    // Label then stored value, in the drop-downs' order.
    static const QList<LabourChoice> &tradeChoices();
    static const QList<LabourChoice> &statusChoices();
    static inline const QString defaultTrade = QStringLiteral("General Construction Helper");
    static inline const QString defaultStatus = QStringLiteral("Available");

    std::optional<Labour> edited;  // none for a new worker
    QString badgeNo;
    QString status;
    QString firstName;
    QString lastName;
    QString tradeName;
    QString nationality;
    QString costRate;
    QString billingRate;
    QString passportNo;
    QString visaExpiry;
    QString campLocation;
    QString bankCode;              // BIC, for the WPS file
    QString bankAccount;           // IBAN
    QString skillLevel;            // not shown; kept from the edited worker

    // A new worker's badge is "LB-" + (loadedCount + 1001); nothing checks it is free.
    static QString newBadgeNumber(int loadedCount);
    static LabourForm forNew(int loadedCount);
    static LabourForm forEdit(const Labour &worker);

    // Save Worker goes ahead only with a first name that is not blank.
    bool canSave() const;
    // The worker to save: texts trimmed, rates read leniently (1.7 and 3.5 when
    // not numbers), an edited worker's id and unshown fields kept.
    Labour toLabour() const;
};
