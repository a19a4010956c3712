/*
 * Stores user accounts and looks them up, each together with its company's row. The single-user
 * lookups share findWhere(), which builds a UserAccount and keeps the password hash out of the
 * part meant for replies. E-mails are matched through a normalised key that create() stores beside
 * the address as typed, so lookups and the taken check have to build the key the same way.
 */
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

std::optional<UserAccount> UserRepository::findWhere(const QString &condition, const QVariantList &values) const
{
    // The condition is joined into the SQL text, so it must be fixed text from this class, with
    // request values passed only through the ? marks, in their order. The inner join means a user
    // without a company row is not found.
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT u.id, u.emailid, u.firstname, u.lastname, c.name AS companyname, c.data_id AS dataid, "
        "c.access_code AS accesscode, u.usertype, u.mobile, u.password_hash, u.company_id, u.active "
        "FROM users u JOIN companies c ON c.id = u.company_id WHERE ") + condition, values);
    if (!query.next())
        return std::nullopt;
    UserAccount account;
    account.id = query.value(0).toLongLong();
    account.passwordHash = query.value(9).toString();
    account.companyId = query.value(10).toLongLong();
    account.userType = query.value(7).toInt();
    account.active = query.value(11).toInt() != 0;
    // These names line up with the first nine SELECT columns. The hash, company id and active flag
    // come after them at 9 to 11 and so never enter publicRow; a new column placed before them
    // shifts every index.
    const char *keys[] = {"id", "emailid", "firstname", "lastname", "companyname", "dataid", "accesscode", "usertype", "mobile"};
    for (int i = 0; i < 9; ++i)
        account.publicRow.insert(QString::fromLatin1(keys[i]), sql::json(query.value(i)));
    query.finish();
    return account;
}

std::optional<UserAccount> UserRepository::findByEmail(const QString &email) const
{
    return findWhere(QStringLiteral("u.email_key = ?"), {emailKey(email)});
}

std::optional<UserAccount> UserRepository::findById(qint64 id) const
{
    return findWhere(QStringLiteral("u.id = ?"), {id});
}

std::optional<UserAccount> UserRepository::findInCompany(qint64 companyId, qint64 id, bool locked) const
{
    // FOR UPDATE is added for PostgreSQL alone, because SQLite, for one, does not know the clause.
    // OF u locks the user row and not the joined company row. The lock lasts until the transaction
    // ends, so it only helps a caller that has one open.
    const bool postgres = m_db.driverName() == QLatin1String("QPSQL");
    return findWhere(QStringLiteral("u.id = ? AND u.company_id = ?") + (locked && postgres ? QStringLiteral(" FOR UPDATE OF u") : QString()),
                     {id, companyId});
}

QJsonArray UserRepository::list(qint64 companyId) const
{
    sql::Query query = sql::exec(m_db, QStringLiteral(
        "SELECT id, emailid, firstname, lastname, usertype, active, last_signin FROM users WHERE company_id = ? ORDER BY id"),
        {companyId});
    QJsonArray users;
    while (query.next()) {
        users.append(QJsonObject{
            {QStringLiteral("id"), query.value(0).toLongLong()},
            {QStringLiteral("emailid"), query.value(1).toString()},
            {QStringLiteral("firstname"), query.value(2).toString()},
            {QStringLiteral("lastname"), query.value(3).toString()},
            {QStringLiteral("usertype"), query.value(4).toInt()},
            {QStringLiteral("active"), query.value(5).toInt() != 0},
            {QStringLiteral("last_signin"), query.value(6).toString()},
        });
    }
    query.finish();
    return users;
}

void UserRepository::setActive(qint64 id, bool active) const
{
    // Matches by id alone, as the two setters below do, so whether the user belongs to the
    // caller's company has to be settled first, for instance with findInCompany().
    sql::exec(m_db, QStringLiteral("UPDATE users SET active = ? WHERE id = ?"), {active ? 1 : 0, id});
}

void UserRepository::setPasswordHash(qint64 id, const QString &hash) const
{
    sql::exec(m_db, QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"), {hash, id});
}

void UserRepository::setLastSignIn(qint64 id, const QString &at) const
{
    sql::exec(m_db, QStringLiteral("UPDATE users SET last_signin = ? WHERE id = ?"), {at, id});
}

qint64 UserRepository::activeOwners(qint64 companyId) const
{
    // User type 1 is what registration gives a company's first user. Disabled owners are not
    // counted.
    return sql::scalarInt(m_db, QStringLiteral("SELECT COUNT(*) FROM users WHERE company_id = ? AND usertype = 1 AND active = 1"),
                          {companyId});
}

bool UserRepository::emailTaken(const QString &email) const
{
    // Looks across all companies and includes disabled users, so an address can belong to one
    // account only.
    return sql::scalarInt(m_db, QStringLiteral("SELECT COUNT(*) FROM users WHERE email_key = ?"), {emailKey(email)}) > 0;
}

qint64 UserRepository::create(qint64 companyId, const QString &email, const QString &passwordHash, const QString &firstName,
                              const QString &lastName, const QString &mobile, int userType) const
{
    // The active flag and last sign-in are not set here and take the table's defaults.
    return sql::insert(m_db, QStringLiteral(
        "INSERT INTO users (company_id, emailid, email_key, password_hash, firstname, lastname, mobile, usertype, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {companyId, email, emailKey(email), passwordHash, firstName, lastName, mobile, userType,
         QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
}
