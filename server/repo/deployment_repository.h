#pragma once

#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

struct NewDeployment {
    qint64 labourId = 0;
    qint64 clientId = 0;
    qint64 siteId = 0;
    QString startDate;
    double agreedHourlyRate = 0;
    double agreedOtRate = 0;
    QString shiftType;
    QString notes;
};

// A deployment that is still active, as logging hours needs it.
struct ActiveDeployment {
    qint64 id = 0;
    qint64 labourId = 0;
    qint64 clientId = 0;
    QString startDate;
    double agreedHourlyRate = 0;
    double agreedOtRate = 0;
};

// Postings of workers to client sites.
class DeploymentRepository {
public:
    explicit DeploymentRepository(QSqlDatabase db);

    // Newest first, with the worker's name, badge and trade and the client's name.
    QByteArray list(qint64 companyId) const; // JSON array text
    qint64 insert(qint64 companyId, const NewDeployment &deployment) const;
    // Whether the worker has a deployment that is still active.
    bool hasActive(qint64 companyId, qint64 labourId) const;
    // The active deployment with this id, its row locked until the end of the
    // transaction (PostgreSQL; SQLite's write transaction holds the whole file).
    std::optional<ActiveDeployment> findActiveLocked(qint64 companyId, qint64 id) const;
    // Every active deployment that started on or before the day and has no
    // timesheet entry for it (by deployment, or by its worker and client).
    std::vector<ActiveDeployment> activeWithoutEntry(qint64 companyId, const QString &day) const;

private:
    QSqlDatabase m_db;
};
