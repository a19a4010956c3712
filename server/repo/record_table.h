#pragma once

#include "repo/record_schema.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>

#include <optional>

// Reads and writes one company's rows of a register table (clients, workers).
// Rows come back as JSON objects holding "id" and every schema field.
class RecordTable {
public:
    RecordTable(QSqlDatabase db, const RecordSchema &schema);

    // The company's rows as JSON array text, by id.
    QByteArray listText(qint64 companyId, bool newestFirst) const;
    std::optional<QJsonObject> find(qint64 companyId, qint64 id) const;
    // The same, and the row stays locked against other writers until the
    // transaction ends (PostgreSQL; SQLite's write transaction locks it all).
    std::optional<QJsonObject> findLocked(qint64 companyId, qint64 id) const;
    // Whether another of the company's records (not exceptId) holds this value
    // in the text column key (a schema field).
    bool taken(qint64 companyId, const QString &key, const QString &value, qint64 exceptId = 0) const;
    qint64 count(qint64 companyId) const;
    // values holds every schema field with a value of its kind.
    qint64 insert(qint64 companyId, const QJsonObject &values) const;
    // Writes the schema fields that values holds, and no other column.
    void update(qint64 companyId, qint64 id, const QJsonObject &values) const;

private:
    QString columns() const;
    std::optional<QJsonObject> findRow(qint64 companyId, qint64 id, bool lock) const;

    QSqlDatabase m_db;
    const RecordSchema &m_schema;
};
