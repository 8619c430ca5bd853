// Counts the engine's wake-ups so that a test waits on them instead of sleeping.
#pragma once

#include <hvx_core/repaint.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace mb_ui_test {

struct Wakes {
    std::mutex mutex;
    std::condition_variable cv;
    std::uint64_t count = 0;

    hvx_core::RepaintHandle handle() {
        return hvx_core::RepaintHandle([this] {
            {
                std::lock_guard lock(mutex);
                ++count;
            }
            cv.notify_all();
        });
    }
    // Checks `done` after every wake-up until it holds or `limit` passes.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::unique_lock lock(mutex);
        for (;;) {
            const std::uint64_t seen = count;
            lock.unlock();
            if (done()) return true;
            lock.lock();
            if (!cv.wait_until(lock, deadline, [&] { return count != seen; })) return done();
        }
    }
};

}  // namespace mb_ui_test
