#pragma once

#include <QString>

#include <chrono>
#include <mutex>
#include <unordered_map>

// Slows down repeated sign-in failures for one key (an e-mail address together
// with the caller's address): after `freeFailures` failures each further
// attempt must wait (2 s, then doubling up to a cap); a success clears the key.
//
// An attempt is counted when it is admitted, before any password is checked,
// so that guesses sent in parallel cannot all be checked before the first
// failure is recorded. Attempts that come too early are refused without
// checking anything.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit LoginThrottle(int freeFailures = 3, std::chrono::seconds maxDelay = std::chrono::seconds(60));

    // Admits one attempt for the key and counts it as a failure at once;
    // false (nothing counted) when the key must wait first.
    bool admit(const QString &key);
    // The admitted attempt had the right password: the key starts afresh.
    void succeeded(const QString &key);
    // The admitted attempt checked nothing (no password was compared): it
    // does not count.
    void withdraw(const QString &key);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point nextAllowed;
        Clock::time_point lastFailure;
    };
    void prune(Clock::time_point now);

    int m_freeFailures;
    std::chrono::seconds m_maxDelay;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
};
