#include "repo/session_repository.h"

#include "storage/sql.h"

SessionRepository::SessionRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

void SessionRepository::create(const QString &tokenHash, qint64 userId, qint64 companyId, qint64 now) const
{
    sql::exec(m_db, QStringLiteral("INSERT INTO sessions (token_hash, user_id, company_id, created_at, last_seen_at) "
                                   "VALUES (?, ?, ?, ?, ?)"),
              {tokenHash, userId, companyId, now, now});
}

std::optional<StoredSession> SessionRepository::find(const QString &tokenHash) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT s.id, s.user_id, s.created_at, s.last_seen_at, c.id, c.data_id, c.name, c.access_code, c.data_version, u.usertype "
        "FROM sessions s JOIN users u ON u.id = s.user_id AND u.company_id = s.company_id AND u.active = 1 "
        "JOIN companies c ON c.id = s.company_id WHERE s.token_hash = ?"),
        {tokenHash});
    if (!query.next())
        return std::nullopt;
    StoredSession session;
    session.id = query.value(0).toLongLong();
    session.userId = query.value(1).toLongLong();
    session.createdAt = query.value(2).toLongLong();
    session.lastSeenAt = query.value(3).toLongLong();
    session.company = Company{query.value(4).toLongLong(), query.value(5).toString(), query.value(6).toString(),
                              query.value(7).toString(), query.value(8).toLongLong()};
    session.userType = query.value(9).toInt();
    query.finish();
    return session;
}

void SessionRepository::touch(qint64 id, qint64 now, qint64 notBefore) const
{
    sql::exec(m_db, QStringLiteral("UPDATE sessions SET last_seen_at = ? WHERE id = ? AND last_seen_at < ?"),
              {now, id, notBefore});
}

void SessionRepository::remove(const QString &tokenHash) const
{
    sql::exec(m_db, QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {tokenHash});
}

void SessionRepository::removeExpired(qint64 idleCutoff, qint64 lifetimeCutoff) const
{
    sql::exec(m_db, QStringLiteral("DELETE FROM sessions WHERE last_seen_at < ? OR created_at < ?"),
              {idleCutoff, lifetimeCutoff});
}

void SessionRepository::removeOfUser(qint64 userId, const QString &keptTokenHash) const
{
    sql::exec(m_db, QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND token_hash <> ?"), {userId, keptTokenHash});
}
