#pragma once

#include <QList>

#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>

struct NewTimesheet {
    qint64 deploymentId = 0; // 0: an entry not tied to a deployment
    qint64 labourId = 0;
    qint64 clientId = 0;
    QString workDate;
    double regularHours = 8;
    double overtimeHours = 0;
    double hourlyBillingRate = 0;
    // Below 0: overtime is billed at 1.25 × the hourly billing rate.
    double overtimeBillingRate = -1;
    QString status = QStringLiteral("Approved");
};

// Daily hours of workers at client sites.
class TimesheetRepository {
public:
    explicit TimesheetRepository(QSqlDatabase db);

    // Newest day first, with the worker's name, badge and trade and the client's name.
    QByteArray list(qint64 companyId) const; // JSON array text
    // Billing amount = regular × billing rate + overtime × overtime rate.
    qint64 insert(qint64 companyId, const NewTimesheet &entry) const;
    // The billing amount insert() worked out for the entry.
    double billingAmount(qint64 entryId) const;
    // Whether the worker already has an entry at this client on that day,
    // whether logged against this deployment or before entries named one.
    bool hasEntry(qint64 companyId, qint64 deploymentId, qint64 labourId, qint64 clientId, const QString &workDate) const;
    // Approved, not yet invoiced entries up to the day, per client: the
    // client, the number of entries, their billing and first and last day.
    struct Unbilled { qint64 clientId; qint64 entries; double billing; QString from; QString to; };
    QList<Unbilled> unbilledByClient(qint64 companyId, const QString &upTo) const;
    // Marks the client's entries that unbilledByClient counted as billed by the
    // invoice; gives the number marked.
    qint64 markBilled(qint64 companyId, qint64 clientId, const QString &upTo, qint64 invoiceId) const;
    // Sum of billing amounts with work_date in [from, to].
    double billingBetween(qint64 companyId, const QString &from, const QString &to) const;
    // Per worker with hours in [from, to]: id, badge_no, first_name, last_name,
    // hourly_cost_rate, regular_hours, overtime_hours, days_worked and what the
    // WPS file needs (national_id, passport_no, bank_code, bank_account);
    // ordered by badge.
    QJsonArray hoursByWorker(qint64 companyId, const QString &from, const QString &to) const;

private:
    QSqlDatabase m_db;
};
