/*
 * Resolves a trimmed data id to its company row or ends in an ApiError, so callers need no check
 * of their own.
 */
#include "service/company_lookup.h"

#include "service/api_error.h"

Company requireCompany(const QSqlDatabase &db, const QString &dataId)
{
    if (dataId.trimmed().isEmpty())
        throw ApiError(400, QStringLiteral("missing data id"));
    const auto company = CompanyRepository(db).findByDataId(dataId.trimmed());
    if (!company)
        throw ApiError(404, QStringLiteral("unknown data id"));
    return *company;
}
