#pragma once

#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct UserAccount {
    qint64 id = 0;
    qint64 companyId = 0;
    QString passwordHash;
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

    static QString emailKey(const QString &email);

private:
    QSqlDatabase m_db;
};
