#pragma once

#include "service/json_input.h"
#include "service/password_hasher.h"
#include "service/session_service.h"

#include <QJsonArray>
#include <QJsonObject>

class Database;

// The users of a company. The owner (usertype 1) adds managers (usertype 2),
// disables and enables them and sets their passwords; every user changes
// their own password. A company always keeps an active owner. Each change is
// one transaction with its change record; a user disabled or given a new
// password loses their sessions in it, on every server of the database.
class TeamService {
public:
    explicit TeamService(Database &database);

    QJsonArray list(const SignedIn &user);
    // {"success": true, "id": N}; ApiError 409 when the e-mail has an account.
    QJsonObject add(const SignedIn &user, const JsonInput &body);
    QJsonObject setActive(const SignedIn &user, const JsonInput &body, bool active);
    QJsonObject resetPassword(const SignedIn &user, const JsonInput &body);
    // The signed-in user's own password: "current" and the new "password";
    // their other sessions end, this one stays.
    QJsonObject changeOwnPassword(const SignedIn &user, const JsonInput &body);

    static constexpr int minPasswordLength = 8;

private:
    QString newPasswordHash(const JsonInput &body, const QString &key);

    Database &m_database;
    PasswordHasher m_hasher;
};

// Only an owner runs the team and reads the change records: ApiError 403 otherwise.
void requireOwner(const SignedIn &user);
