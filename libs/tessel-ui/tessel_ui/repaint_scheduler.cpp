/*
 * Merges frame requests into one immediate flag and one earliest deadline, both guarded by the
 * mutex. sleep_budget turns them into a sleep time, and frame_started clears what has come due.
 */
#include <tessel_ui/repaint_scheduler.hpp>

#include <algorithm>

namespace tessel_ui {

// The flag is set before the wake, so a woken runner finds it, and the lock is released first, so
// the wake may call back into the scheduler.
RepaintScheduler::RepaintScheduler(std::function<void()> wake, NowFunction now)
    : handle_([this, wake = std::move(wake)] {
          {
              std::lock_guard lock(mutex_);
              immediate_ = true;
          }
          if (wake) wake();
      }),
      now_(std::move(now)) {}

// The callback uses this object's members, so it is cut off before they are destroyed.
RepaintScheduler::~RepaintScheduler() { handle_.disable(); }

void RepaintScheduler::request() {
    std::lock_guard lock(mutex_);
    immediate_ = true;
}

void RepaintScheduler::request_after(std::chrono::nanoseconds delay) {
    request_at(now() + std::max(delay, std::chrono::nanoseconds::zero()));
}

void RepaintScheduler::request_at(Clock::time_point deadline) {
    std::lock_guard lock(mutex_);
    if (!deadline_ || deadline < *deadline_) deadline_ = deadline;
}

std::optional<RepaintScheduler::Clock::duration> RepaintScheduler::sleep_budget(Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    if (immediate_) return Clock::duration::zero();
    if (!deadline_) return std::nullopt;
    return *deadline_ <= now ? Clock::duration::zero() : *deadline_ - now;
}

// A deadline still ahead survives the frame.
void RepaintScheduler::frame_started(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    immediate_ = false;
    if (deadline_ && *deadline_ <= now) deadline_.reset();
}

}  // namespace tessel_ui
