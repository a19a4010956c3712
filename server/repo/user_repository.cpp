#include "repo/user_repository.h"

#include "storage/sql.h"

#include <QDateTime>

UserRepository::UserRepository(QSqlDatabase db)
    : m_db(std::move(db))
{
}

QString UserRepository::emailKey(const QString &email)
{
    return email.trimmed().toLower();
}

std::optional<UserAccount> UserRepository::findByEmail(const QString &email) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT u.id, u.emailid, u.firstname, u.lastname, c.name AS companyname, c.data_id AS dataid, "
        "c.access_code AS accesscode, u.usertype, u.mobile, u.password_hash, u.company_id "
        "FROM users u JOIN companies c ON c.id = u.company_id WHERE u.email_key = ?"),
        {emailKey(email)});
    if (!query.next())
        return std::nullopt;
    UserAccount account;
    account.id = query.value(0).toLongLong();
    account.passwordHash = query.value(9).toString();
    account.companyId = query.value(10).toLongLong();
    const char *keys[] = {"id", "emailid", "firstname", "lastname", "companyname", "dataid", "accesscode", "usertype", "mobile"};
    for (int i = 0; i < 9; ++i)
        account.publicRow.insert(QString::fromLatin1(keys[i]), sql::json(query.value(i)));
    query.finish();
    return account;
}

bool UserRepository::emailTaken(const QString &email) const
{
    return sql::scalarInt(m_db, QStringLiteral("SELECT COUNT(*) FROM users WHERE email_key = ?"), {emailKey(email)}) > 0;
}

qint64 UserRepository::create(qint64 companyId, const QString &email, const QString &passwordHash, const QString &firstName,
                              const QString &lastName, const QString &mobile, int userType) const
{
    return sql::insert(m_db, QStringLiteral(
        "INSERT INTO users (company_id, emailid, email_key, password_hash, firstname, lastname, mobile, usertype, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {companyId, email, emailKey(email), passwordHash, firstName, lastName, mobile, userType,
         QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
}
