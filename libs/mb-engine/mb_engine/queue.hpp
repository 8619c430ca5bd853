// An unbounded first-in first-out queue whose receiver waits asynchronously on the engine's
// runtime. Any thread may send; a send never waits and fails once the receiver is closed. The
// receiver learns when every sender is gone. This header has no Asio in it: the receiver installs a
// waker (a callable that posts onto its runtime) and the awaitable side lives in wait.hpp.
#pragma once

#include <hvx_core/channel.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace mb_engine::detail {

template <class T>
struct QueueCore {
    std::mutex mutex;
    std::deque<T> items;
    std::size_t senders = 0;
    bool closed = false;
    // Called under `mutex` when a value arrives or the last sender leaves. The receiver clears it
    // (under the same mutex) before its runtime goes away, so a late sender never posts into a
    // runtime that no longer exists.
    std::function<void()> waker;

    void wake_locked() {
        if (waker) waker();
    }
};

template <class T>
class QueueReceiver;

template <class T>
class QueueSender {
public:
    QueueSender() = default;
    QueueSender(const QueueSender& other) : core_(other.core_) { attach(); }
    QueueSender(QueueSender&& other) noexcept : core_(std::move(other.core_)) {}
    QueueSender& operator=(QueueSender other) noexcept {
        std::swap(core_, other.core_);
        return *this;
    }
    ~QueueSender() { reset(); }

    // Queues without waiting; false (and the value dropped) when the receiver is closed.
    bool send(T value) const {
        if (!core_) return false;
        std::lock_guard lock(core_->mutex);
        if (core_->closed) return false;
        core_->items.push_back(std::move(value));
        core_->wake_locked();
        return true;
    }

    bool connected() const {
        if (!core_) return false;
        std::lock_guard lock(core_->mutex);
        return !core_->closed;
    }

    // Lets go of the queue; the receiver sees the disconnect when this was the last sender.
    void reset() {
        if (!core_) return;
        {
            std::lock_guard lock(core_->mutex);
            if (--core_->senders == 0) core_->wake_locked();
        }
        core_.reset();
    }

private:
    template <class U>
    friend std::pair<QueueSender<U>, QueueReceiver<U>> make_queue();
    explicit QueueSender(std::shared_ptr<QueueCore<T>> core) : core_(std::move(core)) { attach(); }
    void attach() {
        if (!core_) return;
        std::lock_guard lock(core_->mutex);
        ++core_->senders;
    }

    std::shared_ptr<QueueCore<T>> core_;
};

template <class T>
class QueueReceiver {
public:
    QueueReceiver() = default;
    QueueReceiver(QueueReceiver&&) noexcept = default;
    QueueReceiver& operator=(QueueReceiver&& other) noexcept {
        close();
        core_ = std::move(other.core_);
        return *this;
    }
    ~QueueReceiver() { close(); }

    // A queued value; Empty while senders remain; Disconnected once they are all gone and the
    // queue is empty.
    hvx_core::Received<T> try_recv() {
        if (!core_) return {hvx_core::RecvStatus::Disconnected, std::nullopt};
        std::lock_guard lock(core_->mutex);
        if (!core_->items.empty()) {
            hvx_core::Received<T> out{hvx_core::RecvStatus::Value, std::move(core_->items.front())};
            core_->items.pop_front();
            return out;
        }
        if (core_->senders == 0 || core_->closed) return {hvx_core::RecvStatus::Disconnected, std::nullopt};
        return {hvx_core::RecvStatus::Empty, std::nullopt};
    }

    // True when try_recv would not answer Empty; otherwise installs `waker` for the next change.
    bool arm(std::function<void()> waker) {
        if (!core_) return true;
        std::lock_guard lock(core_->mutex);
        if (!core_->items.empty() || core_->senders == 0 || core_->closed) return true;
        core_->waker = std::move(waker);
        return false;
    }
    void disarm() {
        if (!core_) return;
        std::lock_guard lock(core_->mutex);
        core_->waker = nullptr;
    }

    // Refuses every later send and discards what is still queued.
    void close() {
        if (!core_) return;
        std::deque<T> dropped;  // destroyed outside the lock
        {
            std::lock_guard lock(core_->mutex);
            core_->closed = true;
            core_->waker = nullptr;
            dropped.swap(core_->items);
        }
    }

    bool valid() const { return core_ != nullptr; }

private:
    template <class U>
    friend std::pair<QueueSender<U>, QueueReceiver<U>> make_queue();
    explicit QueueReceiver(std::shared_ptr<QueueCore<T>> core) : core_(std::move(core)) {}

    std::shared_ptr<QueueCore<T>> core_;
};

template <class T>
std::pair<QueueSender<T>, QueueReceiver<T>> make_queue() {
    auto core = std::make_shared<QueueCore<T>>();
    return {QueueSender<T>(core), QueueReceiver<T>(core)};
}

}  // namespace mb_engine::detail
