#include "service/login_throttle.h"

#include <algorithm>

namespace {
constexpr std::chrono::minutes forgetAfter{15};
constexpr size_t maxEntries = 100000;
} // namespace

LoginThrottle::LoginThrottle(int freeFailures, std::chrono::seconds maxDelay)
    : m_freeFailures(freeFailures)
    , m_maxDelay(maxDelay)
{
}

int LoginThrottle::secondsToWait(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key.toStdString());
    if (it == m_entries.end())
        return 0;
    const auto now = Clock::now();
    if (it->second.nextAllowed <= now)
        return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->second.nextAllowed - now).count();
    return int((left + 999) / 1000);
}

void LoginThrottle::recordFailure(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    if (m_entries.size() >= maxEntries)
        prune(now);
    Entry &entry = m_entries[key.toStdString()];
    if (entry.failures > 0 && now - entry.lastFailure > forgetAfter)
        entry.failures = 0;
    entry.failures += 1;
    entry.lastFailure = now;
    if (entry.failures > m_freeFailures) {
        const int doublings = std::min(entry.failures - m_freeFailures, 16);
        const auto delay = std::min<std::chrono::seconds>(std::chrono::seconds(1LL << doublings), m_maxDelay);
        entry.nextAllowed = now + delay;
    }
}

void LoginThrottle::recordSuccess(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(key.toStdString());
}

void LoginThrottle::prune(Clock::time_point now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (now - it->second.lastFailure > forgetAfter)
            it = m_entries.erase(it);
        else
            ++it;
    }
    if (m_entries.size() >= maxEntries)
        m_entries.clear();
}
