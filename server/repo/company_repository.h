#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

struct Company {
    qint64 id = 0;
    QString dataId;
    QString name;
    QString accessCode;
};

// The agencies that keep their data here, each under its data id.
class CompanyRepository {
public:
    explicit CompanyRepository(QSqlDatabase db);

    std::optional<Company> findByDataId(const QString &dataId) const;
    qint64 count() const;
    // Creates the company with its default site (site 1) and its chart of accounts.
    qint64 create(const QString &dataId, const QString &name, const QString &accessCode) const;
    // The id of the company's site with the given number, if any.
    std::optional<qint64> siteId(qint64 companyId, qint64 siteNo) const;
    // Inside a write transaction: other writers that take the same lock wait
    // until it ends (PostgreSQL; SQLite's write transaction is exclusive).
    // Rows that refer to the company can still be added meanwhile.
    void lockForUpdate(qint64 companyId) const;
    qint64 addSite(qint64 companyId, int siteNo, const QString &name, const QString &location) const;

private:
    QSqlDatabase m_db;
};
