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

    QJsonArray list(qint64 companyId, bool newestFirst) const;
    // The same list as JSON array text (for replies of large registers).
    QByteArray listText(qint64 companyId, bool newestFirst) const;
    std::optional<QJsonObject> find(qint64 companyId, qint64 id) const;
    qint64 count(qint64 companyId) const;
    // values holds every schema field with a value of its kind.
    qint64 insert(qint64 companyId, const QJsonObject &values) const;
    void update(qint64 companyId, qint64 id, const QJsonObject &values) const;

private:
    QString columns() const;

    QSqlDatabase m_db;
    const RecordSchema &m_schema;
};
