#pragma once

#include "storage/database.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// What is read and written of the company's workers beside their records
// (RecordTable with labourSchema): head counts by status, the visa dates to
// check, and the status a deployment sets.
class LabourRepository {
public:
    explicit LabourRepository(QSqlDatabase db);

    struct StatusCount {
        QString status;
        qint64 count;
    };
    // The number of workers in each status, in status order.
    QList<StatusCount> countByStatus(qint64 companyId) const;
    // badge_no, first_name, last_name, trade_name, visa_expiry and status of
    // every worker whose visa date is on or before the limit or is not shaped
    // as a date (YYYY-MM-DD, month 01 to 12, day 01 to 28 taken as shaped),
    // by visa date; a worker without a visa date is left out. The exact date
    // check is the caller's.
    QList<QJsonObject> visasDueBy(qint64 companyId, const QDate &limit, Dialect dialect) const;
    void markDeployed(qint64 companyId, qint64 labourId) const;

private:
    QSqlDatabase m_db;
};
