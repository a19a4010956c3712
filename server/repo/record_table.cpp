#include "repo/record_table.h"

#include "storage/sql.h"

#include <QStringList>

RecordTable::RecordTable(QSqlDatabase db, const RecordSchema &schema)
    : m_db(std::move(db))
    , m_schema(schema)
{
}

QString RecordTable::columns() const
{
    QStringList names{QStringLiteral("id")};
    for (const FieldSpec &spec : m_schema.fields)
        names << spec.key;
    return names.join(QStringLiteral(", "));
}

QByteArray RecordTable::listText(qint64 companyId, bool newestFirst) const
{
    return sql::jsonRows(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE company_id = ? ORDER BY id %3")
                                   .arg(columns(), m_schema.table, newestFirst ? "DESC" : "ASC"),
                         {companyId});
}

std::optional<QJsonObject> RecordTable::find(qint64 companyId, qint64 id) const
{
    return findRow(companyId, id, false);
}

std::optional<QJsonObject> RecordTable::findLocked(qint64 companyId, qint64 id) const
{
    return findRow(companyId, id, true);
}

bool RecordTable::taken(qint64 companyId, const QString &key, const QString &value, qint64 exceptId) const
{
    Q_ASSERT(m_schema.field(key)); // a column name of the program's own, never of a request
    return sql::scalarInt(m_db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE company_id = ? AND %2 = ? AND id <> ?")
                                    .arg(m_schema.table, key),
                          {companyId, value, exceptId}) > 0;
}

std::optional<QJsonObject> RecordTable::findRow(qint64 companyId, qint64 id, bool lock) const
{
    const bool rowLocks = lock && m_db.driverName() == QLatin1String("QPSQL");
    sql::Query query = sql::exec(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE company_id = ? AND id = ?%3")
                                          .arg(columns(), m_schema.table, rowLocks ? QStringLiteral(" FOR UPDATE") : QString()),
                                {companyId, id});
    if (!query.next())
        return std::nullopt;
    QJsonObject row = sql::row(query);
    query.finish();
    return row;
}

qint64 RecordTable::count(qint64 companyId) const
{
    return sql::scalarInt(m_db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE company_id = ?").arg(m_schema.table), {companyId});
}

static QVariant bindable(const FieldSpec &spec, const QJsonValue &value)
{
    if (spec.kind == FieldSpec::Kind::Real)
        return sql::round3(value.toDouble());
    return value.toString();
}

qint64 RecordTable::insert(qint64 companyId, const QJsonObject &values) const
{
    QStringList names{QStringLiteral("company_id")};
    QStringList marks{QStringLiteral("?")};
    QVariantList binds{companyId};
    for (const FieldSpec &spec : m_schema.fields) {
        names << spec.key;
        marks << QStringLiteral("?");
        binds << bindable(spec, values.value(spec.key));
    }
    return sql::insert(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(m_schema.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       binds);
}

void RecordTable::update(qint64 companyId, qint64 id, const QJsonObject &values) const
{
    QStringList sets;
    QVariantList binds;
    for (const FieldSpec &spec : m_schema.fields) {
        if (!values.contains(spec.key))
            continue;
        sets << spec.key + QStringLiteral(" = ?");
        binds << bindable(spec, values.value(spec.key));
    }
    if (sets.isEmpty())
        return;
    binds << companyId << id;
    sql::exec(m_db, QStringLiteral("UPDATE %1 SET %2 WHERE company_id = ? AND id = ?")
                        .arg(m_schema.table, sets.join(QStringLiteral(", "))),
              binds);
}
