/*
 * Signs users in and registers new companies, and limits how often either can be tried. Both
 * sign-in entry points go through attempt(), which counts the try, checks the password, logs the
 * result for known accounts and only then opens a session. Registration passes the passcode and
 * field checks, takes a place in the caller's allowance and creates the company with its first
 * user. That place is given back when a failure revealed nothing about the e-mail.
 */
#include "service/auth_service.h"

#include "repo/change_log.h"
#include "repo/company_repository.h"
#include "repo/user_repository.h"
#include "service/api_error.h"
#include "service/email_address.h"
#include "storage/database.h"
#include "storage/storage_error.h"
#include "storage/transaction.h"

#include <QDateTime>

#include <sodium.h>

namespace {

QString invalid()
{
    // One message for an unknown e-mail, a wrong password and a disabled account, so the reply
    // does not tell which it was.
    return QStringLiteral("Invalid email or password");
}

QJsonObject failure(const QString &message)
{
    return QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("message"), message}};
}

bool sameText(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // sodium_memcmp reads the same number of bytes from both buffers, so the sizes must be equal
    // before it is called. Its running time does not depend on where the bytes differ.
    return x.size() == y.size() && sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

// The public row of a user who has just proven who they are, with the token of
// the session opened for them.
QJsonObject withSession(const UserAccount &account, SessionService &sessions)
{
    QJsonObject row = account.publicRow;
    row.insert(QStringLiteral("token"), sessions.open(account.id, account.companyId));
    return row;
}

QString randomDigits(int count)
{
    // Kept as text so that leading zeros survive, as in "004217". randombytes_uniform gives each
    // digit the same chance.
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar(u'0' + char16_t(randombytes_uniform(10)));
    return digits;
}

// Wrong registration passcodes the whole server allows: this many at once,
// and one more back every passcodeGuessBack.
constexpr int passcodeGuesses = 10;
constexpr std::chrono::seconds passcodeGuessBack{60};

} // namespace

AuthService::AuthService(Database &database, RegistrationPolicy policy, SessionService &sessions)
    : m_database(database)
    , m_policy(std::move(policy))
    , m_sessions(sessions)
    , m_passcodeGuesses(passcodeGuesses, passcodeGuessBack)
{
}

AuthService::Outcome AuthService::attempt(const QString &email, const QString &password, const QString &caller,
                                          QJsonObject &user)
{
    const QString key = UserRepository::emailKey(email);
    // An empty address ends here, without being counted or logged.
    if (key.isEmpty())
        return Outcome::Refused;
    // Counted before the password is checked: parallel guesses cannot all be
    // checked before the first of them fails.
    const QString throttleKey = key + QLatin1Char('\n') + caller;
    // The count is per address and caller together, so failures from one caller do not slow the
    // same user elsewhere. Each admitted try must end as succeeded, withdrawn or, by being left
    // alone, failed.
    if (!m_signIns.admit(throttleKey))
        return Outcome::Slowed;
    bool ok = false;
    std::optional<UserAccount> account;
    // An unknown e-mail also goes through a password check, against a dummy, so that a quick
    // answer does not give away that no account exists.
    try {
        account = UserRepository(m_database.connection()).findByEmail(key);
        if (account)
            ok = m_hasher.verify(account->passwordHash, password);
        else
            m_hasher.verifyDummy(password);
    } catch (...) {
        // Busy or a storage failure: no password was compared.
        m_signIns.withdraw(throttleKey);
        throw;
    }
    // A disabled user's right password opens nothing either.
    if (!ok || !account->active) {
        // An unknown e-mail has no company to log under, so only known accounts leave a failed
        // entry. A disabled user's right password is logged as failed too.
        if (account)
            recordSignIn(*account, false, caller);
        return Outcome::Refused;
    }
    m_signIns.succeeded(throttleKey);
    // Recorded before the session opens, so if storage fails here no token has been handed out.
    recordSignIn(*account, true, caller);
    user = withSession(*account, m_sessions);
    return Outcome::SignedIn;
}

void AuthService::recordSignIn(const UserAccount &account, bool succeeded, const QString &caller)
{
    QSqlDatabase db = m_database.connection();
    // The sign-in time and the log entry are committed together. A failed try leaves the last
    // sign-in time as it was.
    Transaction tx(db, m_database.dialect());
    if (succeeded)
        UserRepository(db).setLastSignIn(account.id, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    ChangeLog(db).add(account.companyId, succeeded ? QStringLiteral("sign-in") : QStringLiteral("failed sign-in"),
                      QStringLiteral("user"), account.id, {}, caller, account.id);
    tx.commit();
}

std::optional<QJsonObject> AuthService::signedInUser(const QString &email, const QString &password, const QString &caller)
{
    QJsonObject user;
    // Slowed and refused look the same to this caller; login() is the one that tells them apart.
    if (attempt(email, password, caller, user) != Outcome::SignedIn)
        return std::nullopt;
    return user;
}

QJsonObject AuthService::login(const JsonInput &body, const QString &caller)
{
    if (!body.has(QStringLiteral("emailid")) || !body.has(QStringLiteral("password")))
        throw ApiError(400, QStringLiteral("fields \"emailid\" and \"password\" are required"));
    // The address is trimmed but the password is not, since spaces may be part of it.
    const QString email = body.text(QStringLiteral("emailid")).trimmed();
    const QString password = body.text(QStringLiteral("password"));
    QJsonObject user;
    switch (attempt(email, password, caller, user)) {
    case Outcome::SignedIn:
        return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("user"), user}};
    case Outcome::Slowed:
        return failure(QStringLiteral("Too many failed sign-in attempts. Please wait a moment and try again."));
    case Outcome::Refused:
        break;
    }
    return failure(invalid());
}

QString AuthService::newDataId()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString id = QStringLiteral("cm");
    // randombytes_uniform(36) gives 0 to 35, which covers the letters and digits and stops short
    // of the array's closing zero byte. The id is 15 characters long: "cm", 12 random ones and
    // "_".
    for (int i = 0; i < 12; ++i)
        id += QLatin1Char(alphabet[randombytes_uniform(36)]);
    return id + QLatin1Char('_');
}

QJsonObject AuthService::registerCompany(const JsonInput &body, bool withPasscode, const QString &caller)
{
    if (!withPasscode && !m_policy.openRegistration)
        throw ApiError(403, QStringLiteral("registration without a passcode is closed on this server"));
    if (withPasscode) {
        // The attempt takes its place in the allowance before the comparison;
        // only a completed registration gives it back (below).
        if (!m_passcodeGuesses.take())
            throw ApiError(429, QStringLiteral("too many wrong registration passcodes lately; try again later"));
        if (!sameText(body.text(QStringLiteral("passcode")).trimmed(), m_policy.passcode))
            throw ApiError(403, QStringLiteral("invalid registration passcode"));
    }
    const QString email = body.requiredText(QStringLiteral("emailid"));
    const QString password = body.text(QStringLiteral("password"));
    const QString company = body.requiredText(QStringLiteral("companyname"));
    const QString first = body.text(QStringLiteral("firstname")).trimmed();
    const QString last = body.text(QStringLiteral("lastname")).trimmed();
    const QString mobile = body.text(QStringLiteral("mobile")).trimmed();
    // Trimmed only for this test: a password of nothing but spaces is refused, while spaces around
    // a real one are kept and count towards the length.
    if (password.trimmed().isEmpty())
        throw ApiError(400, QStringLiteral("field \"password\" must not be empty"));
    if (password.size() < minPasswordLength)
        throw ApiError(400, QStringLiteral("field \"password\" must have at least %1 characters").arg(minPasswordLength));
    if (!isPlausibleEmail(email))
        throw ApiError(400, QStringLiteral("field \"emailid\" is not an e-mail address"));
    // From here on the answer tells whether the e-mail has an account: the
    // attempt counts for the caller before anything is looked up.
    if (!m_registrations.admit(caller))
        throw ApiError(429, QStringLiteral("too many registration attempts from this address lately; try again in a moment"));

    // Only the answer that the e-mail has an account tells something; any
    // other failure (no turn for the password hash, storage) does not count.
    const auto toldNothing = [&] {
        m_registrations.withdraw(caller);
        if (withPasscode)
            m_passcodeGuesses.giveBack();
    };
    QJsonObject made;
    try {
        made = createCompany(email, password, company, first, last, mobile);
    } catch (const ApiError &e) {
        // A 409 reveals that the e-mail has an account, so it stays counted against the caller
        // and, where one was used, the passcode allowance.
        if (e.status() != 409)
            toldNothing();
        throw;
    } catch (const StorageError &) {
        toldNothing();
        throw;
    }
    m_registrations.succeeded(caller);
    if (withPasscode)
        m_passcodeGuesses.giveBack();
    return made;
}

QJsonObject AuthService::createCompany(const QString &email, const QString &password, const QString &company,
                                       const QString &first, const QString &last, const QString &mobile)
{
    QSqlDatabase db = m_database.connection();
    // A first check that spares the costly hash when the address is already taken. The hash is
    // then made before the transaction, so that none is held open meanwhile.
    if (UserRepository(db).emailTaken(email))
        throw ApiError(409, QStringLiteral("an account with this e-mail already exists"));
    const QString hash = m_hasher.hash(password);

    try {
        Transaction tx(db, m_database.dialect());
        UserRepository users(db);
        // Asked again because another registration may have finished while the password was being
        // hashed. This ApiError is not a StorageError, so it passes the handler below untouched.
        if (users.emailTaken(email))
            throw ApiError(409, QStringLiteral("an account with this e-mail already exists"));
        const qint64 companyId = CompanyRepository(db).create(newDataId(), company, randomDigits(6));
        // Type 1 makes the first user an owner, as activeOwners() counts them.
        users.create(companyId, email, hash, first.isEmpty() ? QStringLiteral("Admin") : first, last, mobile, 1);
        tx.commit();
    } catch (const StorageError &) {
        // Another server registered the same e-mail at the same moment.
        if (UserRepository(db).emailTaken(email))
            throw ApiError(409, QStringLiteral("an account with this e-mail already exists"));
        throw;
    }

    // Read back through the same lookup as sign-in, so the reply has the same user fields,
    // including those joined from the company.
    const auto account = UserRepository(db).findByEmail(email);
    if (!account)
        throw StorageError("the new account cannot be read back");
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("user"), withSession(*account, m_sessions)}};
}
