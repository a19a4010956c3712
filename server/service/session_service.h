#pragma once

#include "repo/company_repository.h"
#include "service/session_policy.h"

#include <QString>

#include <optional>
#include <string_view>

class Database;

// Who a request's live session belongs to.
struct SignedIn {
    Company company;
    qint64 userId = 0;
    int userType = 1;
    QString tokenHash;

    bool isOwner() const { return userType == 1; }
};

// Sign-in sessions. A sign-in or registration opens one and hands its token to
// the client; every data request then carries "Authorization: Bearer <token>".
// The token is 256 random bits; the database keeps only its BLAKE2b hash, so a
// copy of the database opens nothing.
class SessionService {
public:
    SessionService(Database &database, SessionPolicy policy);

    // A new session of the user in the company; its token.
    QString open(qint64 userId, qint64 companyId);

    // Throws ApiError 401 unless `authorization` (the header's value) names a
    // live session of a user of the company with that data id; a live session
    // with no data id at all is ApiError 400 with `missing` as its message. A
    // use keeps the session alive. Gives the company, read with the session
    // (its data version included) in one step.
    Company authorize(std::optional<std::string_view> authorization, const QString &dataId,
                   const QString &missing = QStringLiteral("missing data id"));
    // The same check, giving the session's user too. The user becomes the
    // one the request's change records name (ChangeActor).
    SignedIn authorizeUser(std::optional<std::string_view> authorization, const QString &dataId,
                           const QString &missing = QStringLiteral("missing data id"));
    // Any live session, whichever company it belongs to.
    SignedIn authorizeSession(std::optional<std::string_view> authorization);

    // Ends the session that `authorization` names; 401 without a bearer token.
    void close(std::optional<std::string_view> authorization);

    const SessionPolicy &policy() const { return m_policy; }

private:
    Database &m_database;
    SessionPolicy m_policy;
};
