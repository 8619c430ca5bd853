// The queue between a connection's packet path and its recording writer: bounded (8,192 messages),
// never waited on by the senders (a packet that does not fit is counted as dropped), and closed for
// the writer once the last sending end is gone, after it has taken what was already queued.
#pragma once

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/recording/value_rows.hpp>
#include <mqtt_engine/recording_status.hpp>
#include <mqtt_engine/sparkplug_tracker.hpp>

#include <hvx_core/bounded_queue.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace mqtt_engine::recording {

inline constexpr std::size_t queue_capacity = 8192;

// The first message: what the connection already knows when the recording starts.
struct RecorderStart {
    std::vector<TopicSnapshot> last;  // ascending by topic
    SparkplugTracker births;
    std::uint64_t wall_us = 0;
    std::uint64_t mono_us = 0;  // on the clock of `PacketRecord::mono_us`
};

using RecorderMessage = std::variant<RecorderStart, PacketRecord>;

class RecordingQueue {
public:
    using Wait = hvx_core::BoundedQueue<RecorderMessage>::Wait;

    // False when the queue is full or closed.
    bool offer(RecorderMessage message) { return queue_.offer(std::move(message)) == hvx_core::Offered::Queued; }
    // The next message within `timeout`; Closed once no sender is left and nothing is queued.
    Wait receive_for(std::chrono::milliseconds timeout, std::optional<RecorderMessage>& out) {
        return queue_.receive_for(timeout, out);
    }
    // The writer is done: what is queued is dropped and later offers are refused.
    void close() {
        queue_.close();
        queue_.clear();
    }
    void sender_gone() { queue_.close(); }

private:
    hvx_core::BoundedQueue<RecorderMessage> queue_{hvx_core::QueueLimits{queue_capacity}};
};

// The sending end the engine keeps in its recordings table; letting go of the last copy ends the
// writer's queue.
class QueueFeed final : public RecordingFeed {
public:
    QueueFeed(std::shared_ptr<RecordingQueue> queue, std::shared_ptr<RecordingStatus> status)
        : queue_(std::move(queue)), status_(std::move(status)) {}
    ~QueueFeed() override { queue_->sender_gone(); }

    void offer(const PacketRecord& record) override;

private:
    std::shared_ptr<RecordingQueue> queue_;
    std::shared_ptr<RecordingStatus> status_;
};

}  // namespace mqtt_engine::recording
