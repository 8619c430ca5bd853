// A periodic tick on an Asio runtime that skips the ticks it missed: when the runtime was busy past
// one or more periods, the next tick comes at once and the ones after it keep to the original
// grid (start + k x period) instead of firing in a burst to catch up. `reset` makes the next tick
// due at once and starts the grid anew from then.
//
// The schedule is plain arithmetic on time points (`TickSchedule`), so tests can step it with
// their own clock; `Interval` waits for it on the runtime's steady clock.
#pragma once

#include <hvx_core/async_wait.hpp>

#include <chrono>

namespace hvx_core::async {

class TickSchedule {
public:
    // The first tick is due at `start`.
    TickSchedule(Clock::time_point start, Clock::duration period) : anchor_(start), period_(period), due_(start) {}

    Clock::time_point due() const { return due_; }

    // The tick due now was taken at `now`: the next one is the first point of the grid after `now`.
    void taken(Clock::time_point now) {
        due_ += period_;
        if (due_ > now) return;
        const auto periods = (now - anchor_) / period_ + 1;
        due_ = anchor_ + periods * period_;
    }

    // The next tick is due at `now`, and the grid starts from there.
    void reset(Clock::time_point now) {
        anchor_ = now;
        due_ = now;
    }

private:
    Clock::time_point anchor_;
    Clock::duration period_;
    Clock::time_point due_;
};

class Interval {
public:
    // The first tick is due at once. `period` must be positive.
    explicit Interval(Clock::duration period) : schedule_(Clock::now(), period) {}

    // Waits for the next tick; false when the waiting task was cancelled (aborted).
    asio::awaitable<bool> tick() {
        const auto wait = schedule_.due() - Clock::now();
        if (wait > Clock::duration::zero()) {
            const bool slept = co_await sleep_for(wait);
            if (!slept) co_return false;
        } else {
            const bool stop = co_await cancelled();
            if (stop) co_return false;
        }
        schedule_.taken(Clock::now());
        co_return true;
    }

    void reset() { schedule_.reset(Clock::now()); }
    Clock::time_point due() const { return schedule_.due(); }

private:
    TickSchedule schedule_;
};

}  // namespace hvx_core::async
