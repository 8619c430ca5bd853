// "Something changed, look again": the signal an engine's shared state gives whoever waits on it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace hvx_core {

// A change notice with a single stored permit: a notify while nobody waits stores one permit,
// further notifies are absorbed, and the next wait returns at once and consumes it. A notify that
// comes while a waiter looks is never lost: the look and the store happen under one lock.
//
// Waiting on a thread: wait_for. Waiting on an Asio runtime: async_wait.hpp's wait_ready, through
// arm/disarm.
class ChangeNotice {
public:
    void notify();

    // Takes the permit, waiting at most `timeout` for one; false when the time passed first.
    bool wait_for(std::chrono::milliseconds timeout);

    // Consumes the permit when one is stored; otherwise keeps `waker`, which every later notify
    // calls (under the notice's lock: it must only post, never call back into the notice) until
    // disarm; once disarm returned, the waker is never called again.
    bool arm(std::function<void()> waker);
    void disarm();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool permit_ = false;
    std::function<void()> waker_;
};

}  // namespace hvx_core
