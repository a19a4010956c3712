#pragma once

#include <QJsonArray>
#include <QString>

class Database;

// The read-only operations lists: client invoices and daily timesheets.
class OperationsService {
public:
    explicit OperationsService(Database &database);

    QJsonArray invoices(const QString &dataId);
    QJsonArray timesheets(const QString &dataId);

private:
    Database &m_database;
};
