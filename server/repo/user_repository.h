#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct UserAccount {
    qint64 id = 0;
    qint64 companyId = 0;
    QString passwordHash;
    int userType = 1;
    bool active = true;
    QJsonObject publicRow; // what sign-in answers: never a password or hash
};

// The users of every company (the gateway calls this table registrationdata).
class UserRepository {
public:
    explicit UserRepository(QSqlDatabase db);

    // Looks the user up by e-mail, ignoring letter case.
    std::optional<UserAccount> findByEmail(const QString &email) const;
    bool emailTaken(const QString &email) const;
    qint64 create(qint64 companyId, const QString &email, const QString &passwordHash, const QString &firstName,
                  const QString &lastName, const QString &mobile, int userType) const;

    // The company's users, oldest first, as the team list shows them (never a hash).
    QJsonArray list(qint64 companyId) const;
    // The user with that id in that company (FOR UPDATE on PostgreSQL when `locked`).
    std::optional<UserAccount> findInCompany(qint64 companyId, qint64 id, bool locked = false) const;
    std::optional<UserAccount> findById(qint64 id) const;
    void setActive(qint64 id, bool active) const;
    void setPasswordHash(qint64 id, const QString &hash) const;
    void setLastSignIn(qint64 id, const QString &at) const;
    qint64 activeOwners(qint64 companyId) const;

    static QString emailKey(const QString &email);

private:
    std::optional<UserAccount> findWhere(const QString &condition, const QVariantList &values) const;

    QSqlDatabase m_db;
};
