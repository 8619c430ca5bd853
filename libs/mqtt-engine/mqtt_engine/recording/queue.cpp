#include <mqtt_engine/recording/queue.hpp>

namespace mqtt_engine::recording {

bool RecordingQueue::offer(RecorderMessage message) {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || messages_.size() >= queue_capacity) return false;
        messages_.push_back(std::move(message));
    }
    ready_.notify_one();
    return true;
}

RecordingQueue::Wait RecordingQueue::receive_for(std::chrono::milliseconds timeout, std::optional<RecorderMessage>& out) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, timeout, [&] { return !messages_.empty() || senders_gone_; });
    if (!messages_.empty()) {
        out = std::move(messages_.front());
        messages_.pop_front();
        return Wait::Message;
    }
    return senders_gone_ ? Wait::Closed : Wait::Timeout;
}

void RecordingQueue::close() {
    std::deque<RecorderMessage> dropped;
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(messages_);
}

void RecordingQueue::sender_gone() {
    {
        std::lock_guard lock(mutex_);
        senders_gone_ = true;
    }
    ready_.notify_all();
}

void QueueFeed::offer(const PacketRecord& record) {
    if (!running(status_->state.load())) return;
    if (!queue_->offer(record)) ++status_->dropped_packets;
}

}  // namespace mqtt_engine::recording
