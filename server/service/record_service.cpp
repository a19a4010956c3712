#include "service/record_service.h"

#include "repo/change_log.h"
#include "repo/company_repository.h"
#include "repo/deployment_repository.h"
#include "repo/record_table.h"
#include "repo/sequence_repository.h"
#include "service/api_error.h"
#include "service/company_lookup.h"
#include "service/kept_replies.h"
#include "service/sent_values.h"
#include "service/worker_status.h"
#include "storage/database.h"
#include "storage/transaction.h"

namespace {

const QString statusKey = QStringLiteral("status");

} // namespace

RecordService::RecordService(Database &database, const RecordSchema &schema, KeptReplies &kept)
    : m_database(database)
    , m_schema(schema)
    , m_kept(kept)
{
}

ListReply RecordService::list(const QString &dataId, bool newestFirst, bool gzip)
{
    return list(requireCompany(m_database.connection(), dataId), newestFirst, gzip);
}

ListReply RecordService::list(const Company &company, bool newestFirst, bool gzip)
{
    const QString collection = newestFirst ? m_schema.table + QStringLiteral(" newest first") : m_schema.table;
    return m_kept.reply(company, collection, gzip, [&] {
        return RecordTable(m_database.connection(), m_schema).listText(company.id, newestFirst);
    });
}

void RecordService::requireName(const QJsonObject &record) const
{
    if (record.value(m_schema.requiredText).toString().isEmpty())
        throw ApiError(400, QStringLiteral("field \"%1\" is required").arg(m_schema.requiredText));
}

bool RecordService::holdsWorkers() const
{
    return &m_schema == &labourSchema();
}

bool RecordService::hasCodes() const
{
    return !m_schema.code.key.isEmpty() && m_schema.field(m_schema.code.key) != nullptr;
}

// A code that no other record of the company holds: the next number of the
// company's sequence, past the codes given by hand.
QString RecordService::newCode(const QSqlDatabase &db, qint64 companyId) const
{
    const CodeSpec &spec = m_schema.code;
    RecordTable table(db, m_schema);
    SequenceRepository sequence(db);
    const qint64 first = table.count(companyId) + 1 + spec.offset;
    for (;;) {
        const qint64 number = sequence.next(companyId, spec.key, first);
        const QString code = spec.prefix + QStringLiteral("%1").arg(number, spec.digits, 10, QLatin1Char('0'));
        if (!table.taken(companyId, spec.key, code))
            return code;
    }
}

void RecordService::requireFreeCode(const QSqlDatabase &db, qint64 companyId, const QString &code, qint64 id) const
{
    if (RecordTable(db, m_schema).taken(companyId, m_schema.code.key, code, id))
        throw ApiError(409, m_schema.code.takenMessage.arg(code));
}

qint64 RecordService::create(qint64 companyId, const QJsonObject &values)
{
    QSqlDatabase db = m_database.connection();
    const QJsonObject sent = sentValues(m_schema, JsonInput(values), true);
    QJsonObject record;
    for (const FieldSpec &spec : m_schema.fields)
        record.insert(spec.key, sent.contains(spec.key) ? sent.value(spec.key) : spec.fallback);
    requireName(record);
    if (holdsWorkers())
        record.insert(statusKey, WorkerStatus::settle(record.value(statusKey).toString(), std::nullopt, false));
    Transaction tx(db, m_database.dialect(), companyId);
    if (hasCodes()) {
        const QString &codeKey = m_schema.code.key;
        const QString code = record.value(codeKey).toString();
        if (code.isEmpty())
            record.insert(codeKey, newCode(db, companyId));
        else
            requireFreeCode(db, companyId, code, 0);
    }
    const qint64 id = RecordTable(db, m_schema).insert(companyId, record);
    ChangeLog(db).add(companyId, QStringLiteral("create"), m_schema.noun, id, ChangeLog::created(record));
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

    // Only what the body sends changes; the stored record is read and written
    // in one transaction, so that a concurrent save of other fields stays.
    Transaction tx(db, m_database.dialect(), company.id);
    RecordTable table(db, m_schema);
    const auto existing = table.findLocked(company.id, id);
    if (!existing)
        throw ApiError(404, QStringLiteral("%1 %2 not found").arg(m_schema.noun).arg(id));
    QJsonObject changes = sentValues(m_schema, body, false, &*existing);
    if (holdsWorkers() && changes.contains(statusKey))
        changes.insert(statusKey, WorkerStatus::settle(changes.value(statusKey).toString(), existing->value(statusKey).toString(),
                                                       DeploymentRepository(db).hasActive(company.id, id)));
    if (changes.contains(m_schema.requiredText))
        requireName(changes);
    const QString &codeKey = m_schema.code.key;
    if (hasCodes() && changes.contains(codeKey)) {
        const QString code = changes.value(codeKey).toString();
        const QString stored = existing->value(codeKey).toString();
        if (code.isEmpty())
            changes.insert(codeKey, stored.isEmpty() ? newCode(db, company.id) : stored); // a code is never blanked
        else if (code != stored)
            requireFreeCode(db, company.id, code, id);
    }
    table.update(company.id, id, changes);
    ChangeLog(db).add(company.id, QStringLiteral("update"), m_schema.noun, id, ChangeLog::differences(*existing, changes));
    tx.commit();
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("id"), id}};
}
