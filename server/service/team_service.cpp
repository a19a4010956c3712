#include "service/team_service.h"

#include "repo/change_log.h"
#include "repo/session_repository.h"
#include "repo/user_repository.h"
#include "service/api_error.h"
#include "service/email_address.h"
#include "storage/database.h"
#include "storage/storage_error.h"
#include "storage/transaction.h"

namespace {

constexpr int ownerType = 1;
constexpr int managerType = 2;

QJsonObject success(qint64 id)
{
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("id"), id}};
}

ApiError taken()
{
    return ApiError(409, QStringLiteral("an account with this e-mail already exists"));
}

qint64 requiredId(const JsonInput &body)
{
    const qint64 id = body.integer(QStringLiteral("id"), 0);
    if (id <= 0)
        throw ApiError(400, QStringLiteral("field \"id\" must be a user's id"));
    return id;
}

// The user of the company: another company's users answer the same as none.
UserAccount requireMember(UserRepository &users, qint64 companyId, qint64 id)
{
    const auto account = users.findInCompany(companyId, id, true);
    if (!account)
        throw ApiError(404, QStringLiteral("user %1 not found").arg(id));
    return *account;
}

} // namespace

void requireOwner(const SignedIn &user)
{
    if (!user.isOwner())
        throw ApiError(403, QStringLiteral("only the company's owner may do this"));
}

TeamService::TeamService(Database &database)
    : m_database(database)
{
}

QString TeamService::newPasswordHash(const JsonInput &body, const QString &key)
{
    const QString password = body.text(key);
    if (password.trimmed().isEmpty())
        throw ApiError(400, QStringLiteral("field \"%1\" must not be empty").arg(key));
    if (password.size() < minPasswordLength)
        throw ApiError(400, QStringLiteral("field \"%1\" must have at least %2 characters").arg(key).arg(minPasswordLength));
    return m_hasher.hash(password);
}

QJsonArray TeamService::list(const SignedIn &user)
{
    requireOwner(user);
    return UserRepository(m_database.connection()).list(user.company.id);
}

QJsonObject TeamService::add(const SignedIn &user, const JsonInput &body)
{
    requireOwner(user);
    const QString email = body.requiredText(QStringLiteral("emailid")).trimmed();
    const QString first = body.requiredText(QStringLiteral("firstname")).trimmed();
    const QString last = body.text(QStringLiteral("lastname")).trimmed();
    const qint64 type = body.integer(QStringLiteral("usertype"), managerType);
    if (type != ownerType && type != managerType)
        throw ApiError(400, QStringLiteral("field \"usertype\" must be 1 (owner) or 2 (manager)"));
    if (!isPlausibleEmail(email))
        throw ApiError(400, QStringLiteral("field \"emailid\" is not an e-mail address"));
    QSqlDatabase db = m_database.connection();
    if (UserRepository(db).emailTaken(email))
        throw taken();
    const QString hash = newPasswordHash(body, QStringLiteral("password"));

    qint64 id = 0;
    try {
        Transaction tx(db, m_database.dialect(), user.company.id);
        UserRepository users(db);
        if (users.emailTaken(email))
            throw taken();
        id = users.create(user.company.id, email, hash, first, last, QString(), int(type));
        ChangeLog(db).add(user.company.id, QStringLiteral("create"), QStringLiteral("user"), id,
                          ChangeLog::created(QJsonObject{{QStringLiteral("emailid"), email},
                                                         {QStringLiteral("firstname"), first},
                                                         {QStringLiteral("lastname"), last},
                                                         {QStringLiteral("usertype"), type}}));
        tx.commit();
    } catch (const StorageError &) {
        // Another request took the e-mail at the same moment.
        if (UserRepository(db).emailTaken(email))
            throw taken();
        throw;
    }
    return success(id);
}

QJsonObject TeamService::setActive(const SignedIn &user, const JsonInput &body, bool active)
{
    requireOwner(user);
    const qint64 id = requiredId(body);
    QSqlDatabase db = m_database.connection();
    // The company's row is taken first: two owners disabling each other
    // queue, and the second sees the first's change.
    Transaction tx(db, m_database.dialect(), user.company.id);
    UserRepository users(db);
    const UserAccount target = requireMember(users, user.company.id, id);
    if (target.active != active) {
        if (!active && target.userType == ownerType && users.activeOwners(user.company.id) <= 1)
            throw ApiError(409, QStringLiteral("the company's last active owner cannot be disabled"));
        users.setActive(id, active);
        ChangeLog(db).add(user.company.id, active ? QStringLiteral("enable") : QStringLiteral("disable"), QStringLiteral("user"), id,
                          QJsonArray{QJsonObject{{QStringLiteral("field"), QStringLiteral("active")},
                                                 {QStringLiteral("old"), target.active}, {QStringLiteral("new"), active}}});
        if (!active)
            SessionRepository(db).removeOfUser(id);
    }
    tx.commit();
    return success(id);
}

QJsonObject TeamService::resetPassword(const SignedIn &user, const JsonInput &body)
{
    requireOwner(user);
    const qint64 id = requiredId(body);
    if (id == user.userId)
        throw ApiError(400, QStringLiteral("your own password is changed with api/auth/password"));
    QSqlDatabase db = m_database.connection();
    if (!UserRepository(db).findInCompany(user.company.id, id))
        throw ApiError(404, QStringLiteral("user %1 not found").arg(id));
    const QString hash = newPasswordHash(body, QStringLiteral("password"));
    Transaction tx(db, m_database.dialect(), user.company.id);
    UserRepository users(db);
    requireMember(users, user.company.id, id);
    users.setPasswordHash(id, hash);
    ChangeLog(db).add(user.company.id, QStringLiteral("reset password"), QStringLiteral("user"), id);
    SessionRepository(db).removeOfUser(id);
    tx.commit();
    return success(id);
}

QJsonObject TeamService::changeOwnPassword(const SignedIn &user, const JsonInput &body)
{
    if (!body.has(QStringLiteral("current")))
        throw ApiError(400, QStringLiteral("field \"current\" is required"));
    QSqlDatabase db = m_database.connection();
    const auto account = UserRepository(db).findById(user.userId);
    if (!account || !m_hasher.verify(account->passwordHash, body.text(QStringLiteral("current"))))
        throw ApiError(403, QStringLiteral("the current password is not right"));
    const QString hash = newPasswordHash(body, QStringLiteral("password"));
    Transaction tx(db, m_database.dialect(), user.company.id);
    UserRepository(db).setPasswordHash(user.userId, hash);
    ChangeLog(db).add(user.company.id, QStringLiteral("change password"), QStringLiteral("user"), user.userId);
    SessionRepository(db).removeOfUser(user.userId, user.tokenHash);
    tx.commit();
    return success(user.userId);
}
