#pragma once

#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>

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

// Postings of workers to client sites.
class DeploymentRepository {
public:
    explicit DeploymentRepository(QSqlDatabase db);

    // Newest first, with the worker's name, badge and trade and the client's name.
    QByteArray list(qint64 companyId) const; // JSON array text
    qint64 insert(qint64 companyId, const NewDeployment &deployment) const;
    // Whether the worker has a deployment that is still active.
    bool hasActive(qint64 companyId, qint64 labourId) const;

private:
    QSqlDatabase m_db;
};
