#pragma once

#include <QJsonObject>
#include <QString>

class Database;
class JsonInput;

// Hours worked at client sites: a day logged for one deployment, and the
// day's standard shift signed off for every deployment not yet logged.
class TimesheetService {
public:
    explicit TimesheetService(Database &database);

    // Body: deployment_id, work_date (YYYY-MM-DD, not after today),
    // regular_hours and overtime_hours (0 to 24 each, together at most 24).
    // Stored approved, billed at the deployment's agreed rates; 409 when the
    // deployment already has an entry that day.
    QJsonObject log(const QString &dataId, const JsonInput &body);
    // Records today's standard shift (8 regular hours) as approved for every
    // active deployment without an entry today; answers how many ("recorded").
    QJsonObject signOff(const QString &dataId);

    static constexpr double standardShiftHours = 8;
    static constexpr double maxDayHours = 24;

private:
    Database &m_database;
};
