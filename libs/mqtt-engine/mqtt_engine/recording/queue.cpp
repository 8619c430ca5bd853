#include <mqtt_engine/recording/queue.hpp>

namespace mqtt_engine::recording {

void QueueFeed::offer(const PacketRecord& record) {
    if (!running(status_->state.load())) return;
    if (!queue_->offer(record)) ++status_->dropped_packets;
}

}  // namespace mqtt_engine::recording
