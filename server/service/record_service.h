#pragma once

#include "repo/record_schema.h"
#include "service/json_input.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class Database;

// The registers the client edits (clients, workers): list, create for id 0,
// update for a known id. REST saves and gateway inserts both come through here.
class RecordService {
public:
    RecordService(Database &database, const RecordSchema &schema);

    // JSON array text of the company's records.
    QByteArray list(const QString &dataId, bool newestFirst = false);
    // Saves the body's record for the company with that data id; gives back
    // {"success": true, "id": …}.
    QJsonObject save(const QString &dataId, const JsonInput &body);
    // A new record from already typed values (missing fields take their defaults).
    qint64 create(qint64 companyId, const QJsonObject &values);

private:
    QJsonObject complete(const JsonInput &body, const QJsonObject &base) const;

    Database &m_database;
    const RecordSchema &m_schema;
};
