// A value that one thread sets once and any thread reads. Plug-ins use it for what the application
// hands them only with the first frame (the window's repaint handle, the secret store) while their
// engines and workers start before it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace hvx_core {

template <class T>
class SetOnce {
public:
    // False (and nothing changes) when a value is already there.
    bool set(T value) {
        {
            std::lock_guard lock(mutex_);
            if (value_) return false;
            value_ = std::move(value);
        }
        filled_.notify_all();
        return true;
    }
    std::optional<T> get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    // Blocks until the value is set or `limit` has passed.
    std::optional<T> wait_for(std::chrono::milliseconds limit) const {
        std::unique_lock lock(mutex_);
        filled_.wait_for(lock, limit, [&] { return value_.has_value(); });
        return value_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable filled_;
    std::optional<T> value_;
};

}  // namespace hvx_core
