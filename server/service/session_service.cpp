#include "service/session_service.h"

#include "repo/change_actor.h"
#include "repo/session_repository.h"
#include "service/api_error.h"
#include "storage/database.h"

#include <QDateTime>

#include <sodium.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr size_t tokenBytes = 32;

ApiError notSignedIn()
{
    return ApiError(401, QStringLiteral("sign in first: this request needs a valid session"));
}

// The token of a "Bearer <token>" header value, or nothing.
std::optional<std::string_view> bearerToken(std::optional<std::string_view> authorization)
{
    if (!authorization)
        return std::nullopt;
    std::string_view value = *authorization;
    constexpr std::string_view scheme = "bearer";
    if (value.size() <= scheme.size()
        || !std::equal(scheme.begin(), scheme.end(), value.begin(),
                       [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        return std::nullopt;
    value.remove_prefix(scheme.size());
    if (value.front() != ' ')
        return std::nullopt;
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    if (value.empty())
        return std::nullopt;
    return value;
}

QString hashOf(std::string_view token)
{
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(token.data()), token.size(), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
}

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

SessionService::SessionService(Database &database, SessionPolicy policy)
    : m_database(database)
    , m_policy(policy)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

QString SessionService::open(qint64 userId, qint64 companyId)
{
    unsigned char random[tokenBytes];
    randombytes_buf(random, sizeof random);
    char text[sodium_base64_ENCODED_LEN(tokenBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, random, sizeof random, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(random, sizeof random);
    const std::string_view token(text);

    const qint64 at = now();
    SessionRepository sessions(m_database.connection());
    sessions.removeExpired(at - m_policy.idle.count(), at - m_policy.lifetime.count());
    sessions.create(hashOf(token), userId, companyId, at);
    const QString result = QString::fromLatin1(token.data(), qsizetype(token.size()));
    sodium_memzero(text, sizeof text);
    return result;
}

Company SessionService::authorize(std::optional<std::string_view> authorization, const QString &dataId, const QString &missing)
{
    return authorizeUser(authorization, dataId, missing).company;
}

SignedIn SessionService::authorizeSession(std::optional<std::string_view> authorization)
{
    const auto token = bearerToken(authorization);
    if (!token)
        throw notSignedIn();
    const QString tokenHash = hashOf(*token);
    SessionRepository sessions(m_database.connection());
    const auto session = sessions.find(tokenHash);
    const qint64 at = now();
    if (!session || at - session->lastSeenAt > m_policy.idle.count() || at - session->createdAt >= m_policy.lifetime.count())
        throw notSignedIn();
    // The last use is written at most every minute (more often for short idle
    // limits), not on every request: a session read as used within the step
    // needs no write (the conditional update would change nothing).
    const qint64 step = std::min<qint64>(60, m_policy.idle.count() / 4);
    if (session->lastSeenAt < at - step)
        sessions.touch(session->id, at, at - step);
    ChangeActor::set(session->userId);
    return SignedIn{session->company, session->userId, session->userType, tokenHash};
}

SignedIn SessionService::authorizeUser(std::optional<std::string_view> authorization, const QString &dataId, const QString &missing)
{
    const SignedIn user = authorizeSession(authorization);
    if (dataId.trimmed().isEmpty())
        throw ApiError(400, missing);
    // Another company's data, or a data id that names none: the same answer,
    // so that a token cannot be used to find out which data ids exist.
    if (dataId.trimmed() != user.company.dataId)
        throw notSignedIn();
    return user;
}

void SessionService::close(std::optional<std::string_view> authorization)
{
    const auto token = bearerToken(authorization);
    if (!token)
        throw notSignedIn();
    SessionRepository(m_database.connection()).remove(hashOf(*token));
}
