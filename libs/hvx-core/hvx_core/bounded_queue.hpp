// A queue between threads whose senders never wait, for paths that must not grow without bound
// (a recording's packets, a connection's traffic tap). It holds at most `values` values and, for
// values that weigh something (their bytes), at most `weight` of their total weight; an offer past
// either bound is refused for the sender to count as dropped, except one the sender marks as kept,
// which waits aside while the reserve has room. Once closed it refuses every offer, and the receiver
// takes what is left. The receiver waits on its own thread (receive_for) or on an Asio runtime
// through arm()/disarm() (hvx_core::async::wait_ready).
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace hvx_core {

struct QueueLimits {
    std::size_t values = 0;
    std::size_t weight = std::numeric_limits<std::size_t>::max();
    std::size_t reserve = 0;  // kept values past the bounds
};

enum class Offered : std::uint8_t { Queued, Full, Closed };

template <class T>
class BoundedQueue {
public:
    enum class Wait : std::uint8_t { Value, Timeout, Closed };

    explicit BoundedQueue(QueueLimits limits) : limits_(limits) {}

    Offered offer(T value, std::size_t weight = 0, bool kept = false) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) return Offered::Closed;
            if (weight_ + weight <= limits_.weight && queue_.size() < limits_.values) {
                weight_ += weight;
                queue_.push_back({std::move(value), weight});
            } else if (kept && aside_.size() < limits_.reserve) {
                aside_.push_back(std::move(value));
            } else {
                return Offered::Full;
            }
            wake_locked();
        }
        ready_.notify_one();
        return Offered::Queued;
    }

    // Appends up to `most` queued values to `out`, then every value kept aside.
    void take(std::vector<T>& out, std::size_t most) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < most && !queue_.empty(); ++i) out.push_back(pop_locked());
        for (T& value : aside_) out.push_back(std::move(value));
        aside_.clear();
    }

    // The next value within `timeout`; Closed once the queue is closed and empty.
    Wait receive_for(std::chrono::milliseconds timeout, std::optional<T>& out) {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, timeout, [&] { return !empty_locked() || closed_; });
        if (!queue_.empty()) {
            out = pop_locked();
            return Wait::Value;
        }
        if (!aside_.empty()) {
            out = std::move(aside_.front());
            aside_.pop_front();
            return Wait::Value;
        }
        return closed_ ? Wait::Closed : Wait::Timeout;
    }

    // Refuses later offers; what is queued stays to be taken.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            wake_locked();
        }
        ready_.notify_all();
    }

    // Drops what is queued (outside the lock, so that no value is destroyed under it).
    void clear() {
        std::deque<Entry> queued;
        std::deque<T> aside;
        std::lock_guard lock(mutex_);
        queued.swap(queue_);
        aside.swap(aside_);
        weight_ = 0;
    }

    bool drained() const {  // closed and empty
        std::lock_guard lock(mutex_);
        return closed_ && empty_locked();
    }

    // A source for hvx_core::async::wait_ready: ready when something is queued or it is closed.
    // Otherwise keeps `waker`, which an offer or the close calls under the queue's lock (it must
    // only post); once disarm returned, the waker is never called again.
    bool arm(std::function<void()> waker) {
        std::lock_guard lock(mutex_);
        if (closed_ || !empty_locked()) return true;
        waker_ = std::move(waker);
        return false;
    }
    void disarm() {
        std::lock_guard lock(mutex_);
        waker_ = nullptr;
    }

private:
    struct Entry {
        T value;
        std::size_t weight = 0;
    };

    bool empty_locked() const { return queue_.empty() && aside_.empty(); }
    T pop_locked() {
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        weight_ -= std::min(weight_, entry.weight);
        return std::move(entry.value);
    }
    void wake_locked() {
        if (waker_) waker_();
    }

    QueueLimits limits_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Entry> queue_;
    std::deque<T> aside_;
    std::size_t weight_ = 0;
    bool closed_ = false;
    std::function<void()> waker_;
};

}  // namespace hvx_core
