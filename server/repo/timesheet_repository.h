#pragma once

#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>

struct NewTimesheet {
    qint64 labourId = 0;
    qint64 clientId = 0;
    QString workDate;
    double regularHours = 8;
    double overtimeHours = 0;
    double hourlyBillingRate = 0;
    QString status = QStringLiteral("Approved");
};

// Daily hours of workers at client sites.
class TimesheetRepository {
public:
    explicit TimesheetRepository(QSqlDatabase db);

    // Newest day first, with the worker's name, badge and trade and the client's name.
    QByteArray list(qint64 companyId) const; // JSON array text
    // Billing amount = (regular + 1.25 × overtime) × billing rate.
    qint64 insert(qint64 companyId, const NewTimesheet &entry) const;
    // Sum of billing amounts with work_date in [from, to].
    double billingBetween(qint64 companyId, const QString &from, const QString &to) const;
    // Per worker with hours in [from, to]: id, badge_no, first_name, last_name,
    // hourly_cost_rate, regular_hours, overtime_hours; ordered by badge.
    QJsonArray hoursByWorker(qint64 companyId, const QString &from, const QString &to) const;

private:
    QSqlDatabase m_db;
};
