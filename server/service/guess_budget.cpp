/*
 * Needs no timer: the intervals that have passed are credited when the next guess is taken, under
 * the mutex that guards the count.
 */
#include "service/guess_budget.h"

#include <algorithm>

GuessBudget::GuessBudget(int capacity, Clock::duration refillEvery, Now now)
    : m_capacity(capacity)
    , m_refillEvery(refillEvery)
    , m_now(std::move(now))
    , m_left(capacity)
    , m_lastRefill(m_now())
{
}

void GuessBudget::refill(Clock::time_point now)
{
    if (m_left >= m_capacity) {
        // Time spent at full capacity earns nothing for later.
        m_lastRefill = now;
        return;
    }
    const auto gained = (now - m_lastRefill) / m_refillEvery;
    if (gained <= 0)
        return;
    m_left = int(std::min<decltype(gained)>(m_capacity, m_left + gained));
    // Only whole intervals are used up: with one guess per 10 minutes, 25 minutes give 2 and leave
    // 5 minutes towards the next.
    m_lastRefill = m_left >= m_capacity ? now : m_lastRefill + gained * m_refillEvery;
}

bool GuessBudget::take()
{
    std::lock_guard lock(m_mutex);
    refill(m_now());
    if (m_left <= 0)
        return false;
    --m_left;
    return true;
}

void GuessBudget::giveBack()
{
    std::lock_guard lock(m_mutex);
    m_left = std::min(m_capacity, m_left + 1);
}
