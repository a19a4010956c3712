#pragma once

#include <QString>

// Argon2id password hashes (libsodium's crypto_pwhash_str). The plain password
// is never stored or logged.
class PasswordHasher {
public:
    PasswordHasher(); // calls sodium_init; throws when libsodium cannot start

    QString hash(const QString &password) const;
    bool verify(const QString &hash, const QString &password) const;
    // Spends the same time as a verify, for an e-mail that has no account, so
    // that the answer time does not tell which e-mails exist.
    void verifyDummy(const QString &password) const;

private:
    QString m_dummyHash;
};
