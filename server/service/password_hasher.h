#pragma once

#include <QString>

#include <chrono>
#include <memory>

// Argon2id password hashes (libsodium's crypto_pwhash_str). The plain password
// is never stored or logged.
//
// Each hash or check holds 64 MiB while it runs, so only a few run at once:
// the rest wait for a turn for a short while and are then refused with
// ApiError 503 (the server is busy), having checked nothing.
class PasswordHasher {
public:
    static constexpr int defaultConcurrent = 4;
    static constexpr std::chrono::milliseconds defaultWait{3000};

    // Calls sodium_init; throws when libsodium cannot start.
    explicit PasswordHasher(int maxConcurrent = defaultConcurrent, std::chrono::milliseconds wait = defaultWait);
    ~PasswordHasher();

    QString hash(const QString &password) const;
    bool verify(const QString &hash, const QString &password) const;
    // Spends the same time as a verify, for an e-mail that has no account, so
    // that the answer time does not tell which e-mails exist.
    void verifyDummy(const QString &password) const;

private:
    class Turns;
    std::unique_ptr<Turns> m_turns;
    QString m_dummyHash;
};
