#include "repo/company_repository.h"

#include "storage/sql.h"
#include "storage/standard_chart.h"

#include <QDateTime>

#include <limits>

CompanyRepository::CompanyRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

std::optional<Company> CompanyRepository::findByDataId(const QString &dataId) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral("SELECT id, data_id, name, access_code, data_version FROM companies WHERE data_id = ?"), {dataId});
    if (!query.next())
        return std::nullopt;
    Company company{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                    query.value(4).toLongLong()};
    query.finish();
    return company;
}

qint64 CompanyRepository::count() const
{
    return sql::scalarInt(m_db, QStringLiteral("SELECT COUNT(*) FROM companies"));
}

qint64 CompanyRepository::create(const QString &dataId, const QString &name, const QString &accessCode) const
{
    const qint64 id = sql::insert(m_db, QStringLiteral("INSERT INTO companies (data_id, name, access_code, created_at) VALUES (?, ?, ?, ?)"),
                                  {dataId, name, accessCode, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    addSite(id, 1, QStringLiteral("Default Site"), QString());
    StandardChart::createFor(m_db, id);
    return id;
}

std::optional<qint64> CompanyRepository::siteId(qint64 companyId, qint64 siteNo) const
{
    if (siteNo < 1 || siteNo > std::numeric_limits<int>::max())
        return std::nullopt;
    const qint64 id = sql::scalarInt(m_db, QStringLiteral("SELECT id FROM sites WHERE company_id = ? AND site_no = ?"), {companyId, siteNo}, 0);
    if (id == 0)
        return std::nullopt;
    return id;
}

qint64 CompanyRepository::addSite(qint64 companyId, int siteNo, const QString &name, const QString &location) const
{
    return sql::insert(m_db, QStringLiteral("INSERT INTO sites (company_id, site_no, name, location) VALUES (?, ?, ?, ?)"),
                       {companyId, siteNo, name, location});
}
