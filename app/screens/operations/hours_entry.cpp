#include "screens/operations/hours_entry.h"

#include "ui/typed_number.h"

std::optional<double> HoursEntry::readHours(const QString &text)
{
    const std::optional<double> value = TypedNumber::parse(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

QString HoursEntry::problem(const QDate &today) const
{
    if (deploymentId <= 0)
        return QStringLiteral("Choose an active deployment to log hours for.");
    if (!workDate.isValid())
        return QStringLiteral("The work date is not a date.");
    if (workDate > today)
        return QStringLiteral("The work date must not be in the future.");
    const auto regular = readHours(regularText);
    if (!regular || *regular > maxDayHours)
        return QStringLiteral("Regular Hours must be a number of hours from 0 to 24.");
    const auto overtime = readHours(overtimeText);
    if (!overtime || *overtime > maxDayHours)
        return QStringLiteral("Overtime Hours must be a number of hours from 0 to 24.");
    if (*regular + *overtime > maxDayHours)
        return QStringLiteral("Regular and overtime hours together must not exceed 24.");
    return {};
}

OrderedJsonObject HoursEntry::requestBody() const
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("deployment_id"), deploymentId);
    body.insert(QStringLiteral("work_date"), workDate.toString(Qt::ISODate));
    body.insertDecimal(QStringLiteral("regular_hours"), readHours(regularText).value_or(0));
    body.insertDecimal(QStringLiteral("overtime_hours"), readHours(overtimeText).value_or(0));
    return body;
}

QString HoursEntry::choiceLabel(const Deployment &d)
{
    return QStringLiteral("%1 (%2) - %3 — %4, %5").arg(d.worker_name, d.badge_no, d.trade_name, d.client_name, d.site_name);
}

QString HoursEntry::workerLine(const Deployment &d)
{
    return QStringLiteral("Select Worker: %1 (%2) - %3").arg(d.worker_name, d.badge_no, d.trade_name);
}

QString HoursEntry::clientLine(const Deployment &d)
{
    return QStringLiteral("Client Contractor: %1").arg(d.client_name);
}
