#pragma once

#include <atomic>
#include <cstddef>

namespace engine {

// The memory that request bodies still arriving may take, all connections
// together. A body takes its share before it is read (its whole declared
// length, or step by step as a chunked body grows) and gives it back once its
// route has run; a body that finds no room is refused (503) instead of
// growing the server. Safe to use from every thread.
class BodyBudget {
public:
    explicit BodyBudget(std::size_t bytes)
        : m_limit(bytes)
    {
    }
    BodyBudget(const BodyBudget &) = delete;
    BodyBudget &operator=(const BodyBudget &) = delete;

    // What one body holds of the budget; given back when it ends.
    class Share {
    public:
        Share() = default;
        Share(Share &&other) noexcept;
        Share &operator=(Share &&other) noexcept;
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;
        ~Share() { release(); }

        // Holds `bytes` in all (more than now, or the same): false, and
        // nothing more held, when the budget has no room for the rest.
        bool growTo(std::size_t bytes);
        std::size_t bytes() const { return m_bytes; }
        void release();

    private:
        friend class BodyBudget;
        explicit Share(BodyBudget *budget)
            : m_budget(budget)
        {
        }
        BodyBudget *m_budget = nullptr;
        std::size_t m_bytes = 0;
    };

    // An empty share of this budget.
    Share share() { return Share(this); }
    std::size_t inUse() const { return m_used.load(); }
    std::size_t limit() const { return m_limit; }

private:
    bool take(std::size_t bytes);
    void giveBack(std::size_t bytes) { m_used.fetch_sub(bytes); }

    const std::size_t m_limit;
    std::atomic<std::size_t> m_used{0};
};

} // namespace engine
