#pragma once

#include "repo/company_repository.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// One stored sign-in session. Only the hash of its token is kept; times are
// seconds since the epoch (UTC), so that servers sharing a database agree.
struct StoredSession {
    qint64 id = 0;
    qint64 userId = 0;
    int userType = 1;
    Company company;       // the session's company, as it stands now
    qint64 createdAt = 0;
    qint64 lastSeenAt = 0;
};

// The sessions table.
class SessionRepository {
public:
    explicit SessionRepository(QSqlDatabase db);

    void create(const QString &tokenHash, qint64 userId, qint64 companyId, qint64 now) const;
    // The session with that token hash whose user still belongs to its
    // company and is active, with that company (and its data version) read in the same step.
    std::optional<StoredSession> find(const QString &tokenHash) const;
    // Records a use at `now` unless one at or after `notBefore` is recorded already.
    void touch(qint64 id, qint64 now, qint64 notBefore) const;
    void remove(const QString &tokenHash) const;
    // Ends every session of the user but the one with `keptTokenHash` (all when empty).
    void removeOfUser(qint64 userId, const QString &keptTokenHash = {}) const;
    // Drops sessions idle since before idleCutoff or created before lifetimeCutoff.
    void removeExpired(qint64 idleCutoff, qint64 lifetimeCutoff) const;

private:
    QSqlDatabase m_db;
};
