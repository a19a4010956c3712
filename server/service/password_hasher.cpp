#include "service/password_hasher.h"

#include "service/api_error.h"

#include <sodium.h>

#include <algorithm>
#include <semaphore>
#include <stdexcept>

// The turns of the hashes that may run at once.
class PasswordHasher::Turns {
public:
    Turns(int count, std::chrono::milliseconds wait)
        : m_free(count)
        , m_wait(wait)
    {
    }

    // Holds one turn for its lifetime; ApiError 503 when none comes in time.
    class Held {
    public:
        explicit Held(Turns &turns)
            : m_turns(turns)
        {
            if (!m_turns.m_free.try_acquire_for(m_turns.m_wait))
                throw ApiError(503, QStringLiteral("the server is busy checking other passwords; try again in a moment"));
        }
        ~Held() { m_turns.m_free.release(); }
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

    private:
        Turns &m_turns;
    };

private:
    std::counting_semaphore<1024> m_free;
    std::chrono::milliseconds m_wait;
};

PasswordHasher::PasswordHasher(int maxConcurrent, std::chrono::milliseconds wait)
    : m_turns(std::make_unique<Turns>(std::max(1, maxConcurrent), wait))
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    m_dummyHash = hash(QStringLiteral("no account has this password"));
}

PasswordHasher::~PasswordHasher() = default;

QString PasswordHasher::hash(const QString &password) const
{
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    Turns::Held turn(*m_turns);
    if (crypto_pwhash_str(out, plain.constData(), quint64(plain.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool PasswordHasher::verify(const QString &hash, const QString &password) const
{
    const QByteArray stored = hash.toLatin1();
    const QByteArray plain = password.toUtf8();
    if (stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    Turns::Held turn(*m_turns);
    return crypto_pwhash_str_verify(stored.constData(), plain.constData(), quint64(plain.size())) == 0;
}

void PasswordHasher::verifyDummy(const QString &password) const
{
    (void)verify(m_dummyHash, password);
}
