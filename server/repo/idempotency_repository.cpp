#include "repo/idempotency_repository.h"

#include "storage/sql.h"

IdempotencyRepository::IdempotencyRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

bool IdempotencyRepository::claim(qint64 companyId, const QString &key, const QString &request, qint64 now) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral("INSERT INTO idempotency_keys (company_id, idem_key, request, created_at) "
                                                     "VALUES (?, ?, ?, ?) ON CONFLICT (company_id, idem_key) DO NOTHING"),
                                {companyId, key, request, now});
    return query.numRowsAffected() == 1;
}

std::optional<KeptSave> IdempotencyRepository::find(qint64 companyId, const QString &key) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral("SELECT request, status, content_type, answer, created_at "
                                                     "FROM idempotency_keys WHERE company_id = ? AND idem_key = ?"),
                                {companyId, key});
    if (!query.next())
        return std::nullopt;
    KeptSave kept;
    kept.request = query.value(0).toString();
    kept.done = !query.value(1).isNull();
    kept.status = query.value(1).toInt();
    kept.contentType = query.value(2).toString().toUtf8();
    kept.answer = query.value(3).toString().toUtf8();
    kept.createdAt = query.value(4).toLongLong();
    query.finish();
    return kept;
}

void IdempotencyRepository::keep(qint64 companyId, const QString &key, int status, const QByteArray &contentType,
                                 const QByteArray &answer) const
{
    sql::exec(m_db, QStringLiteral("UPDATE idempotency_keys SET status = ?, content_type = ?, answer = ? "
                                   "WHERE company_id = ? AND idem_key = ?"),
              {status, QString::fromUtf8(contentType), QString::fromUtf8(answer), companyId, key});
}

void IdempotencyRepository::release(qint64 companyId, const QString &key) const
{
    sql::exec(m_db, QStringLiteral("DELETE FROM idempotency_keys WHERE company_id = ? AND idem_key = ?"), {companyId, key});
}

void IdempotencyRepository::removeOlderThan(qint64 cutoff) const
{
    sql::exec(m_db, QStringLiteral("DELETE FROM idempotency_keys WHERE created_at < ?"), {cutoff});
}
