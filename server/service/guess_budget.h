#pragma once

#include <chrono>
#include <functional>
#include <mutex>

// A server-wide allowance of wrong guesses at one secret (the registration
// passcode), whoever sends them and from wherever: it holds up to `capacity`
// guesses and gains one back every `refillEvery`. A guess takes its place
// before the secret is compared, so guesses sent in parallel cannot outrun
// it; a right guess gives its place back, so registering never spends the
// allowance and a right code is never refused while any allowance is left.
class GuessBudget {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    GuessBudget(int capacity, Clock::duration refillEvery, Now now = &Clock::now);

    // Takes one guess from the allowance; false when none is left (nothing
    // may be compared then).
    bool take();
    // The guess taken was right: it costs nothing.
    void giveBack();

private:
    void refill(Clock::time_point now);

    const int m_capacity;
    const Clock::duration m_refillEvery;
    const Now m_now;
    std::mutex m_mutex;
    int m_left;
    Clock::time_point m_lastRefill;
};
