#pragma once
// The worker dialog's values: what its fields start with for a new or an
// edited worker, when Save Worker may go ahead, and the worker it saves.

#include "models/choice.h"
#include "models/labour.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

struct LabourForm {
    // Label then stored value, in the drop-downs' order.
    static const QList<Choice> &tradeChoices();
    static const QList<Choice> &statusChoices();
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

    static inline const QString firstNameLabel = QStringLiteral("First Name *");
    static inline const QString costRateLabel = QStringLiteral("Agency Cost Rate (OMR/h)");
    static inline const QString billingRateLabel = QStringLiteral("Client Billing Rate (OMR/h)");

    // A new worker's badge: "LB-" + (loadedCount + 1001), or the next number
    // after it that no loaded worker holds.
    static QString newBadgeNumber(int loadedCount, const QSet<QString> &takenBadges = {});
    // The fields of a new worker. Without a loaded list (its load failed) the
    // badge is left empty: the server gives the next free one.
    static LabourForm forNew(int loadedCount, const QSet<QString> &takenBadges = {}, bool listLoaded = true);
    static LabourForm forEdit(const Labour &worker);

    // Why Save Worker cannot go ahead, naming the field as the dialog labels
    // it: a blank first name, a rate that is not a number or lies outside
    // 0 to 1,000 an hour. Empty when it can.
    QString problem() const;
    bool canSave() const { return problem().isEmpty(); }
    // The worker to save (only when canSave()): texts trimmed, the rates as
    // typed ("1,200.00" is 1200), an edited worker's id and unshown fields kept.
    Labour toLabour() const;
};
