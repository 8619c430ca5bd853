#include <hvx_core/change_notice.hpp>

namespace hvx_core {

void ChangeNotice::notify() {
    {
        std::lock_guard lock(mutex_);
        permit_ = true;
        if (waker_) waker_();
    }
    cv_.notify_one();
}

bool ChangeNotice::wait_for(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, timeout, [this] { return permit_; })) return false;
    permit_ = false;
    return true;
}

bool ChangeNotice::arm(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    if (permit_) {
        permit_ = false;
        return true;
    }
    waker_ = std::move(waker);
    return false;
}

void ChangeNotice::disarm() {
    std::lock_guard lock(mutex_);
    waker_ = nullptr;
}

}  // namespace hvx_core
