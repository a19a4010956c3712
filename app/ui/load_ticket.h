#pragma once
// The right of one load to show its answer. A screen takes one when a load
// starts and asks it after every await: it is false once the screen is gone
// or a newer load of the same screen has started, and then the answer is
// dropped, so an older reply never overwrites a newer one.
//
//   LoadTicket ticket = beginLoad();
//   const auto result = co_await ApiService::getClients();
//   if (!ticket)
//       co_return;

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class LoadTicket {
public:
    LoadTicket() = default;
    // `generation` names the load; `current` reads the owner's newest one.
    LoadTicket(QWidget *owner, std::uint64_t generation, const std::uint64_t *current)
        : m_owner(owner), m_generation(generation), m_current(current) {}

    bool isCurrent() const { return m_owner && m_current && *m_current == m_generation; }
    explicit operator bool() const { return isCurrent(); }
    std::uint64_t generation() const { return m_generation; }

private:
    QPointer<QWidget> m_owner;
    std::uint64_t m_generation = 0;
    const std::uint64_t *m_current = nullptr;   // valid while m_owner lives
};
