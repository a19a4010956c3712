#pragma once

#include <QJsonObject>
#include <QString>

class Database;

// The dashboard's key figures, computed from the company's data: workers by
// status, clients, receivables (open invoice balances), this month's billing
// (timesheets), wages (the payroll rule) and margin, and the workers whose visa
// expires within 60 days (expired ones included), soonest first.
class DashboardService {
public:
    explicit DashboardService(Database &database);

    QJsonObject summary(const QString &dataId);

    static constexpr int visaWindowDays = 60;

private:
    Database &m_database;
};
