#pragma once

#include "service/json_input.h"
#include "service/login_throttle.h"
#include "service/password_hasher.h"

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
    AuthService(Database &database, RegistrationPolicy policy);

    // {"success": true, "user": …} or {"success": false, "message": …}.
    QJsonObject login(const JsonInput &body);
    // The user row for a matching e-mail and password, nothing otherwise
    // (the gateway's sign-in statement).
    std::optional<QJsonObject> verifiedUser(const QString &email, const QString &password);
    // withPasscode: the address that checks "passcode"; otherwise the open
    // address, refused unless registration is open. remote: the caller's
    // address, for slowing down passcode guesses.
    QJsonObject registerCompany(const JsonInput &body, bool withPasscode, const QString &remote);

    static QString newDataId();

private:
    Database &m_database;
    RegistrationPolicy m_policy;
    PasswordHasher m_hasher;
    LoginThrottle m_signIns;
    LoginThrottle m_passcodes;
};
