#include "engine/body_budget.h"

#include <utility>

namespace engine {

bool BodyBudget::take(std::size_t bytes)
{
    std::size_t used = m_used.load();
    do {
        if (bytes > m_limit || used > m_limit - bytes)
            return false;
    } while (!m_used.compare_exchange_weak(used, used + bytes));
    return true;
}

BodyBudget::Share::Share(Share &&other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr))
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

BodyBudget::Share &BodyBudget::Share::operator=(Share &&other) noexcept
{
    if (this != &other) {
        release();
        m_budget = std::exchange(other.m_budget, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

bool BodyBudget::Share::growTo(std::size_t bytes)
{
    if (!m_budget)
        return false;
    if (bytes <= m_bytes)
        return true;
    if (!m_budget->take(bytes - m_bytes))
        return false;
    m_bytes = bytes;
    return true;
}

void BodyBudget::Share::release()
{
    if (m_budget && m_bytes > 0)
        m_budget->giveBack(m_bytes);
    m_bytes = 0;
}

} // namespace engine
