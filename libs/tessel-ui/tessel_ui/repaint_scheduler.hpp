// When the window should draw its next frame: now, after a delay, or when another thread asks.
// The runner sleeps until the earliest of these; without any, it sleeps until input arrives.
#pragma once

#include <hvx_core/repaint.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace tessel_ui {

class RepaintScheduler {
public:
    using Clock = std::chrono::steady_clock;
    using NowFunction = std::function<Clock::time_point()>;

    // `wake` interrupts the runner's sleep; it must be callable from any thread. `now` reads the
    // clock (the steady clock unless a test gives its own).
    explicit RepaintScheduler(std::function<void()> wake, NowFunction now = {});
    // Threads may keep copies of the handle past the window: from here on they ask for nothing.
    ~RepaintScheduler();
    // The handle reaches this scheduler by address.
    RepaintScheduler(const RepaintScheduler&) = delete;
    RepaintScheduler& operator=(const RepaintScheduler&) = delete;

    void request();                                    // another frame as soon as possible
    void request_after(std::chrono::nanoseconds delay);
    void request_at(Clock::time_point deadline);
    Clock::time_point now() const { return now_ ? now_() : Clock::now(); }

    // The handle other threads keep; it asks for a frame and wakes the runner.
    const hvx_core::RepaintHandle& handle() const { return handle_; }

    // For the runner: how long it may sleep from `now` (nullopt: until input), and the bookkeeping
    // after a frame was drawn.
    std::optional<Clock::duration> sleep_budget(Clock::time_point now) const;
    void frame_started(Clock::time_point now);

private:
    mutable std::mutex mutex_;
    bool immediate_ = false;
    std::optional<Clock::time_point> deadline_;
    hvx_core::RepaintHandle handle_;
    NowFunction now_;
};

}  // namespace tessel_ui
