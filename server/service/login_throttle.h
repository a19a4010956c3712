#pragma once

#include <QString>

#include <chrono>
#include <mutex>
#include <unordered_map>

// Slows down repeated failures for one key (an e-mail address, or a caller's
// address for passcode guesses): after a few failures each further attempt must
// wait (2 s, then doubling up to a cap); a success clears the key. Attempts that come too
// early are refused without checking anything.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit LoginThrottle(int freeFailures = 3, std::chrono::seconds maxDelay = std::chrono::seconds(60));

    // Seconds to wait before the key may try again; 0 when it may try now.
    int secondsToWait(const QString &key) const;
    void recordFailure(const QString &key);
    void recordSuccess(const QString &key);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point nextAllowed;
        Clock::time_point lastFailure;
    };
    void prune(Clock::time_point now);

    int m_freeFailures;
    std::chrono::seconds m_maxDelay;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
};
