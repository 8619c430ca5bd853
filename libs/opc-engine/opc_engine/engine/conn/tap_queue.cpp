#include <opc_engine/engine/conn/tap_queue.hpp>

namespace opc_engine::engine::conn {

void TapQueue::push(TapEvent event) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    const std::size_t size = event.bytes.size();
    if (queued_bytes_ + size <= limits_.bytes && queue_.size() < limits_.events) {
        queued_bytes_ += size;
        queue_.push_back(std::move(event));
    } else if (event.important() && side_.size() < limits_.side) {
        side_.push_back(std::move(event));
    } else {
        dropped_.fetch_add(1);
        return;
    }
    wake_locked();
}

void TapQueue::take(std::vector<TapEvent>& batch, std::size_t most) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < most && !queue_.empty(); ++i) {
        queued_bytes_ -= std::min(queued_bytes_, queue_.front().bytes.size());
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
    for (auto& event : side_) batch.push_back(std::move(event));
    side_.clear();
}

void TapQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    wake_locked();
}

bool TapQueue::drained() const {
    std::lock_guard lock(mutex_);
    return closed_ && queue_.empty() && side_.empty();
}

bool TapQueue::arm(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    if (closed_ || !queue_.empty() || !side_.empty()) return true;
    waker_ = std::move(waker);
    return false;
}

void TapQueue::disarm() {
    std::lock_guard lock(mutex_);
    waker_ = nullptr;
}

void TapQueue::wake_locked() {
    if (waker_) waker_();
}

}  // namespace opc_engine::engine::conn
