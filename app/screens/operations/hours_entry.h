#pragma once
// What the log-hours dialog reads and sends: a day's regular and overtime hours
// for one active deployment. Checked here before anything is sent (the server
// checks the same again).

#include "models/deployment.h"
#include "models/ordered_json.h"

#include <QDate>
#include <QString>

#include <optional>

struct HoursEntry {
    int deploymentId = 0;
    QDate workDate;
    QString regularText;
    QString overtimeText;

    static constexpr double maxDayHours = 24;

    // A number of hours, read as every form reads a typed number ("8", "7.5",
    // " 2.0 "): nothing for an empty text, letters or a negative number.
    static std::optional<double> readHours(const QString &text);
    // Why the entry cannot be sent ("Regular Hours must be ..."), or empty.
    QString problem(const QDate &today) const;
    // The request body of "api/timesheets" (call only when problem() is empty).
    OrderedJsonObject requestBody() const;

    // A deployment as the dialog offers it: "Name (badge) - trade — client, site".
    static QString choiceLabel(const Deployment &deployment);
    // The dialog's worker and client lines for the chosen deployment.
    static QString workerLine(const Deployment &deployment);
    static QString clientLine(const Deployment &deployment);
};
