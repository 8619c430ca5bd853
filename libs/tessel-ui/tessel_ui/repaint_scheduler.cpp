#include <tessel_ui/repaint_scheduler.hpp>

namespace tessel_ui {

RepaintScheduler::RepaintScheduler(std::function<void()> wake)
    : handle_([this, wake = std::move(wake)] {
          {
              std::lock_guard lock(mutex_);
              immediate_ = true;
          }
          if (wake) wake();
      }) {}

void RepaintScheduler::request() {
    std::lock_guard lock(mutex_);
    immediate_ = true;
}

void RepaintScheduler::request_after(std::chrono::milliseconds delay) { request_at(Clock::now() + delay); }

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

void RepaintScheduler::frame_started(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    immediate_ = false;
    if (deadline_ && *deadline_ <= now) deadline_.reset();
}

}  // namespace tessel_ui
