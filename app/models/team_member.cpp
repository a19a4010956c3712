#include "models/team_member.h"

#include <QJsonValue>

TeamMember TeamMember::fromJson(const QJsonObject &row)
{
    TeamMember m;
    const QJsonValue id = row.value(QStringLiteral("id"));
    if (id.isDouble())
        m.id = id.toInteger();
    m.email = row.value(QStringLiteral("emailid")).toString();
    m.firstName = row.value(QStringLiteral("firstname")).toString();
    m.lastName = row.value(QStringLiteral("lastname")).toString();
    const QJsonValue type = row.value(QStringLiteral("usertype"));
    if (type.isDouble())
        m.userType = type.toInt();
    const QJsonValue active = row.value(QStringLiteral("active"));
    if (active.isBool())
        m.active = active.toBool();
    m.lastSignIn = row.value(QStringLiteral("last_signin")).toString();
    return m;
}

QString TeamMember::displayName() const
{
    const QString name = (firstName.trimmed() + u' ' + lastName.trimmed()).trimmed();
    return name.isEmpty() ? email : name;
}

QString TeamMember::roleLabel() const
{
    return isOwner() ? QStringLiteral("Owner / Admin") : QStringLiteral("Manager");
}

QString TeamMember::passwordProblem(const QString &label, const QString &password)
{
    const QString trimmed = password.trimmed();
    if (trimmed.isEmpty())
        return label + QStringLiteral(" is required.");
    if (trimmed.size() < kMinPasswordLength)
        return QStringLiteral("%1 must have at least %2 characters.").arg(label).arg(kMinPasswordLength);
    return {};
}
