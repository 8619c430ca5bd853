// Counts the frames that workers ask for, so a test waits on them instead of sleeping.
#pragma once

#include <hvx_core/repaint.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace halvex_test {

// The count lives as long as any handle: a worker may still be asking for its frame while the test
// that waited for the answer is already over.
class Frames {
public:
    hvx_core::RepaintHandle handle() {
        return hvx_core::RepaintHandle([state = state_] {
            {
                std::lock_guard lock(state->mutex);
                ++state->count;
            }
            state->cv.notify_all();
        });
    }
    bool wait_for(int n) {
        std::unique_lock lock(state_->mutex);
        return state_->cv.wait_for(lock, std::chrono::seconds(20), [&] { return state_->count >= n; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        int count = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace halvex_test
