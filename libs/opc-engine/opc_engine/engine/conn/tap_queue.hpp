// The queue between a connection's traffic tap and its connection task. It never grows without
// bound: at most 16,384 events and 16 MiB of chunk bytes; beyond that an event is counted as
// dropped, except one the certificate check or the session facts need, which waits in a side list
// of at most 256.
#pragma once

#include <opc_engine/engine/conn/tap_event.hpp>

#include <hvx_core/bounded_queue.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace opc_engine::engine::conn {

struct TapQueueLimits {
    std::size_t events = 16'384;
    std::size_t bytes = 16 * 1024 * 1024;
    std::size_t side = 256;
};

class TapQueue {
public:
    explicit TapQueue(TapQueueLimits limits = {}) : queue_({limits.events, limits.bytes, limits.side}) {}

    // The tap sink's half: queues the event, keeps it aside or counts it as dropped.
    void push(TapEvent event);
    // Up to `most` queued events, then everything kept aside, appended to `batch`.
    void take(std::vector<TapEvent>& batch, std::size_t most) { queue_.take(batch, most); }
    // The dropped count since the last call.
    std::uint64_t take_dropped() { return dropped_.exchange(0); }
    // Refuses later events; what is queued stays to be taken.
    void close() { queue_.close(); }
    bool drained() const { return queue_.drained(); }  // closed and empty

    // A source for hvx_core::async::wait_ready: ready when something is queued or it is closed;
    // the queue's rule for its waker holds (never called once disarm returned).
    bool arm(std::function<void()> waker) { return queue_.arm(std::move(waker)); }
    void disarm() { queue_.disarm(); }

private:
    hvx_core::BoundedQueue<TapEvent> queue_;
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace opc_engine::engine::conn
