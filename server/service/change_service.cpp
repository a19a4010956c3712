/*
 * Turns the raw query texts of a request into a checked record id and count, then reads that page
 * from the ChangeLog of the user's own company. The owner check runs before any parameter is
 * looked at.
 */
#include "service/change_service.h"

#include "repo/change_log.h"
#include "service/api_error.h"
#include "service/team_service.h"
#include "storage/database.h"

namespace {

// Blank text gives the fallback; "abc" and "-1" are a 400. A limit of "0" passes here and is
// refused by the caller's range check.
qint64 wholeNumber(const QString &text, const char *name, qint64 fallback)
{
    if (text.trimmed().isEmpty())
        return fallback;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        throw ApiError(400, QStringLiteral("parameter \"%1\" must be a whole number, 0 or more").arg(QLatin1String(name)));
    return value;
}

} // namespace

ChangeService::ChangeService(Database &database)
    : m_database(database)
{
}

QJsonArray ChangeService::page(const SignedIn &user, const QString &before, const QString &limit)
{
    requireOwner(user);
    const qint64 from = wholeNumber(before, "before", 0);
    const qint64 count = wholeNumber(limit, "limit", maxPage);
    if (count < 1 || count > maxPage)
        throw ApiError(400, QStringLiteral("parameter \"limit\" must be 1 to %1").arg(maxPage));
    return ChangeLog(m_database.connection()).page(user.company.id, from, int(count));
}
