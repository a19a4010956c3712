#include "service/record_service.h"

#include "repo/record_table.h"
#include "repo/sequence_repository.h"
#include "service/api_error.h"
#include "service/company_lookup.h"
#include "storage/database.h"
#include "storage/transaction.h"

RecordService::RecordService(Database &database, const RecordSchema &schema)
    : m_database(database)
    , m_schema(schema)
{
}

QByteArray RecordService::list(const QString &dataId, bool newestFirst)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    return RecordTable(db, m_schema).listText(company.id, newestFirst);
}

// Every schema field: the body's value when it gives one (of the right kind),
// else the base record's value (the stored record, or the defaults).
QJsonObject RecordService::complete(const JsonInput &body, const QJsonObject &base) const
{
    QJsonObject values;
    for (const FieldSpec &spec : m_schema.fields) {
        const QJsonValue fallback = base.contains(spec.key) ? base.value(spec.key) : spec.fallback;
        if (spec.kind == FieldSpec::Kind::Real) {
            const double value = body.number(spec.key, fallback.toDouble());
            values.insert(spec.key, value);
        } else {
            values.insert(spec.key, body.text(spec.key, fallback.toString()).trimmed());
        }
    }
    if (values.value(m_schema.requiredText).toString().isEmpty())
        throw ApiError(400, QStringLiteral("field \"%1\" is required").arg(m_schema.requiredText));
    return values;
}

qint64 RecordService::create(qint64 companyId, const QJsonObject &values)
{
    QSqlDatabase db = m_database.connection();
    const QJsonObject full = complete(JsonInput(values), QJsonObject());
    Transaction tx(db, m_database.dialect());
    QJsonObject stored = full;
    if (m_schema.table == QLatin1String("clients") && stored.value(QStringLiteral("client_code")).toString().isEmpty()) {
        const qint64 first = RecordTable(db, m_schema).count(companyId) + 1;
        const qint64 number = SequenceRepository(db).next(companyId, QStringLiteral("client_code"), first);
        stored.insert(QStringLiteral("client_code"), QStringLiteral("CL-%1").arg(number, 3, 10, QLatin1Char('0')));
    }
    const qint64 id = RecordTable(db, m_schema).insert(companyId, stored);
    tx.commit();
    return id;
}

QJsonObject RecordService::save(const QString &dataId, const JsonInput &body)
{
    QSqlDatabase db = m_database.connection();
    const Company company = requireCompany(db, dataId);
    const qint64 id = body.integer(QStringLiteral("id"), 0);
    if (id < 0)
        throw ApiError(400, QStringLiteral("field \"id\" must not be negative"));
    if (id == 0) {
        const qint64 created = create(company.id, body.object());
        return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("id"), created}};
    }
    RecordTable table(db, m_schema);
    const auto existing = table.find(company.id, id);
    if (!existing)
        throw ApiError(404, QStringLiteral("%1 %2 not found").arg(m_schema.noun).arg(id));
    table.update(company.id, id, complete(body, *existing));
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("id"), id}};
}
