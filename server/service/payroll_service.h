#pragma once

#include <QJsonArray>
#include <QString>

class Database;
struct PayPeriod;

// The WPS wage run: one row per worker with hours in the pay period (a calendar
// month). Basic wage = regular hours × the worker's hourly cost rate; overtime =
// overtime hours × cost rate × 1.25; no allowances are kept, so allowances are
// 0 and net salary = basic wage + overtime.
class PayrollService {
public:
    explicit PayrollService(Database &database);

    QJsonArray run(const QString &dataId, const QString &month = {});
    QJsonArray run(qint64 companyId, const PayPeriod &period);
    static double total(const QJsonArray &rows);

    static constexpr double overtimeFactor = 1.25;

private:
    Database &m_database;
};
