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

bool LoginThrottle::admit(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    const auto found = m_entries.find(key.toStdString());
    if (found != m_entries.end() && found->second.nextAllowed > now)
        return false;
    if (found == m_entries.end() && m_entries.size() >= maxEntries)
        prune(now);
    Entry &entry = m_entries[key.toStdString()];
    if (entry.failures > 0 && now - entry.lastFailure > forgetAfter)
        entry.failures = 0;
    entry.failures += 1;
    entry.lastFailure = now;
    // The attempt that makes the failures up to the free ones is still
    // checked; the next one waits.
    if (entry.failures >= m_freeFailures) {
        const int doublings = std::min(entry.failures - m_freeFailures + 1, 16);
        const auto delay = std::min<std::chrono::seconds>(std::chrono::seconds(1LL << doublings), m_maxDelay);
        entry.nextAllowed = now + delay;
    }
    return true;
}

void LoginThrottle::succeeded(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(key.toStdString());
}

void LoginThrottle::withdraw(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(key.toStdString());
    if (found == m_entries.end())
        return;
    Entry &entry = found->second;
    entry.failures = std::max(0, entry.failures - 1);
    if (entry.failures < m_freeFailures)
        entry.nextAllowed = {};
    if (entry.failures == 0)
        m_entries.erase(found);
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
