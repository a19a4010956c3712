#include "engine/connection_slots.h"

namespace engine {

ConnectionSlots::ConnectionSlots(int total, int perAddress)
    : m_total(total)
    , m_perAddress(perAddress)
{
}

ConnectionSlots::Outcome ConnectionSlots::take(const std::string &address, bool trustedProxy)
{
    std::lock_guard lock(m_mutex);
    if (m_open >= m_total)
        return Outcome::ServerFull;
    if (!trustedProxy) {
        const auto found = m_byAddress.find(address);
        const int held = found == m_byAddress.end() ? 0 : found->second;
        if (held >= m_perAddress)
            return Outcome::AddressFull;
        const bool lastQuarter = m_open >= m_total - m_total / 4;
        if (lastQuarter && held >= few)
            return Outcome::AddressFull;
        ++m_byAddress[address];
    }
    ++m_open;
    return Outcome::Taken;
}

void ConnectionSlots::release(const std::string &address, bool trustedProxy)
{
    std::lock_guard lock(m_mutex);
    --m_open;
    if (trustedProxy)
        return;
    const auto found = m_byAddress.find(address);
    if (found != m_byAddress.end() && --found->second <= 0)
        m_byAddress.erase(found);
}

int ConnectionSlots::open() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

} // namespace engine
