#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

struct Company {
    qint64 id = 0;
    QString dataId;
    QString name;
    QString accessCode;
    // Moves on with every committed write of the company's data (read with the
    // company, before any of its data, so a reply made afterwards is never
    // older than the version it is kept under).
    qint64 dataVersion = 0;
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
    qint64 addSite(qint64 companyId, int siteNo, const QString &name, const QString &location) const;

private:
    QSqlDatabase m_db;
};
