#pragma once

#include "service/guess_budget.h"
#include "service/json_input.h"
#include "service/login_throttle.h"
#include "service/password_hasher.h"
#include "repo/user_repository.h"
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
    // caller: the address the request came from. Failures are slowed down per
    // e-mail and caller together, so that someone who fails for an e-mail
    // never keeps the account's owner, calling from elsewhere, out.
    QJsonObject login(const JsonInput &body, const QString &caller);
    // For a matching e-mail and password: the user row with the token of a new
    // session as "token"; nothing otherwise (the gateway's sign-in statement).
    std::optional<QJsonObject> signedInUser(const QString &email, const QString &password, const QString &caller);
    // withPasscode: the address that checks "passcode"; otherwise the open
    // address, refused unless registration is open. Wrong passcodes, and
    // right ones whose registration is not completed (an e-mail that has an
    // account, say), spend one allowance of the whole server (ApiError 429
    // once it is spent), so that the answer for a taken e-mail cannot sweep a
    // list of addresses; so do, per caller, the attempts that reach the
    // e-mail check, slowed down like sign-in failures (ApiError 429). The
    // password of a new account has at least minPasswordLength characters.
    // The new owner is signed in: the user object carries "token".
    QJsonObject registerCompany(const JsonInput &body, bool withPasscode, const QString &caller);

    static constexpr int minPasswordLength = 8;

    static QString newDataId();

private:
    enum class Outcome { SignedIn, Refused, Slowed };
    // The sign-in's change record (who, when, from where; never what was
    // typed), and the user's last sign-in when it succeeded.
    void recordSignIn(const UserAccount &account, bool succeeded, const QString &caller);
    Outcome attempt(const QString &email, const QString &password, const QString &caller, QJsonObject &user);
    // The company with its owner, who is signed in; ApiError 409 when the
    // e-mail has an account.
    QJsonObject createCompany(const QString &email, const QString &password, const QString &company, const QString &first,
                              const QString &last, const QString &mobile);

    Database &m_database;
    RegistrationPolicy m_policy;
    SessionService &m_sessions;
    PasswordHasher m_hasher;
    LoginThrottle m_signIns;
    LoginThrottle m_registrations; // by caller
    GuessBudget m_passcodeGuesses;
};
