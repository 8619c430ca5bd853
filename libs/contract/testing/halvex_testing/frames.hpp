// Counts the frames that workers ask for, so a test waits on them instead of sleeping.
#pragma once

#include <hvx_core/repaint.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace halvex_test {

struct Frames {
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
    hvx_core::RepaintHandle handle() {
        return hvx_core::RepaintHandle([this] {
            {
                std::lock_guard lock(mutex);
                ++count;
            }
            cv.notify_all();
        });
    }
    bool wait_for(int n) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return count >= n; });
    }
};

}  // namespace halvex_test
