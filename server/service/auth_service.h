#pragma once

#include "service/json_input.h"
#include "service/login_throttle.h"
#include "service/password_hasher.h"
#include "service/session_service.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class Database;

struct RegistrationPolicy {
    QString passcode;           // what the passcode address checks against
    bool openRegistration = false;
};

// Sign-in and company registration.
class AuthService {
public:
    AuthService(Database &database, RegistrationPolicy policy, SessionService &sessions);

    // {"success": true, "user": …} or {"success": false, "message": …}.
    // A signed-in user object carries the token of its new session as "token".
    QJsonObject login(const JsonInput &body);
    // For a matching e-mail and password: the user row with the token of a new
    // session as "token"; nothing otherwise (the gateway's sign-in statement).
    std::optional<QJsonObject> signedInUser(const QString &email, const QString &password);
    // withPasscode: the address that checks "passcode"; otherwise the open
    // address, refused unless registration is open. remote: the caller's
    // address, for slowing down passcode guesses. The new owner is signed in:
    // the user object carries "token".
    QJsonObject registerCompany(const JsonInput &body, bool withPasscode, const QString &remote);

    static QString newDataId();

private:
    Database &m_database;
    RegistrationPolicy m_policy;
    SessionService &m_sessions;
    PasswordHasher m_hasher;
    LoginThrottle m_signIns;
    LoginThrottle m_passcodes;
};
