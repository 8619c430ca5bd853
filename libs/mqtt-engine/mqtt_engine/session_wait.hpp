// The one wait of a session task: until a command is queued (or the channel closed), another event
// of the task is ready, the session's clock reaches a deadline, or the task is cancelled. The wait
// rests on a fresh timer that every source wakes by cancelling it; the timer is held weakly by the
// sources, so a late wake-up can neither touch a finished wait nor cut a later one short.
#pragma once

#include <mqtt_engine/session.hpp>

#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>

#include <memory>

namespace mqtt_engine::session {

// An event of the task besides commands and the deadline (the read under way): whoever completes
// it sets `ready` and calls `wake`.
struct WakeSlot {
    bool ready = false;
    std::weak_ptr<asio::steady_timer> waiter;
    void wake() {
        if (auto t = waiter.lock()) t->cancel();
    }
};

// False when the task was cancelled; true otherwise (something may be ready: look).
asio::awaitable<bool> wait_for_event(Session& s, MonoClock::time_point deadline, WakeSlot* other = nullptr);

}  // namespace mqtt_engine::session
