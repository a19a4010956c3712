#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace engine {

// Who holds the server's connection slots. A connection takes a slot for its
// caller's address when it is accepted and gives it back when it closes:
// at most `total` in all and `perAddress` per address; and once only a
// quarter of all slots is left, an address that already holds `few` or more
// gets no further one, so that one caller (or a few) cannot take the slots
// that callers with a connection or two need. A trusted proxy's connections
// carry many callers: they count towards the total only. Safe to use from
// every thread.
class ConnectionSlots {
public:
    static constexpr int few = 16;

    ConnectionSlots(int total, int perAddress);
    ConnectionSlots(const ConnectionSlots &) = delete;
    ConnectionSlots &operator=(const ConnectionSlots &) = delete;

    enum class Outcome { Taken, ServerFull, AddressFull };
    Outcome take(const std::string &address, bool trustedProxy);
    // Gives back a slot taken (Outcome::Taken) for the same address.
    void release(const std::string &address, bool trustedProxy);

    int open() const;

private:
    const int m_total;
    const int m_perAddress;
    mutable std::mutex m_mutex;
    int m_open = 0;
    std::unordered_map<std::string, int> m_byAddress;
};

} // namespace engine
