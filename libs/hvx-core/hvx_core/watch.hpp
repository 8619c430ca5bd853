// A watch value: one current value with a version, shared between threads. The sending side
// replaces or changes the value; every receiver learns that the version moved on since it last
// looked (several changes in between fold into one), and that the sending side is gone.
//
// Receivers wait on their own thread (wait_changed_for) or on an Asio runtime through arm/disarm
// (async_wait.hpp's wait_ready), like the channel and the change notice.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace hvx_core {

namespace detail {

template <class T>
struct WatchState {
    std::mutex mutex;
    std::condition_variable changed;
    T value;
    std::uint64_t version = 0;
    bool closed = false;
    std::uint64_t next_waker_id = 0;
    // One waker per armed receiver, called under `mutex` (they must only post).
    std::map<std::uint64_t, std::function<void()>> wakers;

    explicit WatchState(T initial) : value(std::move(initial)) {}

    void wake_locked() {
        for (auto& [id, waker] : wakers) waker();
    }
};

}  // namespace detail

template <class T>
class WatchReceiver;

// The sending side; move-only. Destroying it closes the watch: every receiver sees it closed.
template <class T>
class WatchSender {
public:
    explicit WatchSender(T initial) : state_(std::make_shared<detail::WatchState<T>>(std::move(initial))) {}
    WatchSender(WatchSender&&) noexcept = default;
    WatchSender& operator=(WatchSender&& other) noexcept {
        close();
        state_ = std::move(other.state_);
        return *this;
    }
    WatchSender(const WatchSender&) = delete;
    WatchSender& operator=(const WatchSender&) = delete;
    ~WatchSender() { close(); }

    void send(T value) {
        modify([&](T& current) { current = std::move(value); });
    }

    // Changes the value in place under the watch's lock and moves the version on.
    template <class F>
    void modify(F&& change) {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            change(state_->value);
            ++state_->version;
            state_->wake_locked();
        }
        state_->changed.notify_all();
    }

    // A receiver that has seen the current version.
    WatchReceiver<T> subscribe() const { return WatchReceiver<T>(state_); }

    void close() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->closed = true;
            state_->wake_locked();
        }
        state_->changed.notify_all();
        state_.reset();
    }

private:
    std::shared_ptr<detail::WatchState<T>> state_;
};

// A receiving side. Copies look independently: each keeps the version it saw last.
template <class T>
class WatchReceiver {
public:
    WatchReceiver() = default;
    WatchReceiver(const WatchReceiver& other) : state_(other.state_), seen_(other.seen_), waker_id_(next_id()) {}
    WatchReceiver& operator=(const WatchReceiver& other) {
        if (this != &other) {
            disarm();
            state_ = other.state_;
            seen_ = other.seen_;
            waker_id_ = next_id();
        }
        return *this;
    }
    // A move takes back the waker armed on `other`: the wait that armed it disarms `other`, which
    // then reaches no watch.
    WatchReceiver(WatchReceiver&& other) noexcept : seen_(other.seen_), waker_id_(other.waker_id_) {
        other.disarm();
        state_ = std::move(other.state_);
    }
    WatchReceiver& operator=(WatchReceiver&& other) noexcept {
        if (this != &other) {
            disarm();  // a waker left behind could post to a runtime that is gone
            other.disarm();
            state_ = std::move(other.state_);
            seen_ = other.seen_;
            waker_id_ = other.waker_id_;
        }
        return *this;
    }
    ~WatchReceiver() { disarm(); }

    // A new receiver of the same watch that has seen the current version.
    WatchReceiver subscribe() const { return WatchReceiver(state_); }

    // Runs `look` on the value under the watch's lock and marks its version seen. A receiver of
    // no watch looks at a default value.
    template <class F>
    decltype(auto) read(F&& look) {
        if (!state_) {
            const T empty{};
            return look(empty);
        }
        std::lock_guard lock(state_->mutex);
        seen_ = state_->version;
        return look(static_cast<const T&>(state_->value));
    }
    T borrow() {
        return read([](const T& v) { return v; });
    }

    // Changes the value as a sender would, without holding the watch open; nothing happens once
    // the watch is closed. For a party that shares the value but does not own its life.
    template <class F>
    void modify(F&& change) {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->closed) return;
            change(state_->value);
            ++state_->version;
            state_->wake_locked();
        }
        state_->changed.notify_all();
    }

    // The version moved on since this receiver last read.
    bool has_changed() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->version != seen_;
    }
    bool closed() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->closed;
    }

    // Waits on this thread until the version moves on or the watch closes; false when `timeout`
    // passed first.
    bool wait_changed_for(std::chrono::milliseconds timeout) {
        if (!state_) return true;
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, timeout,
                                        [&] { return state_->closed || state_->version != seen_; });
    }

    // True when there is something to look at (a new version, or the watch closed); otherwise
    // keeps `waker`, which a change or the close calls (under the watch's lock: it must only post).
    // Once disarm, a move or the receiver's end returned, the waker is never called again.
    bool arm(std::function<void()> waker) {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        if (state_->closed || state_->version != seen_) return true;
        state_->wakers[waker_id_] = std::move(waker);
        return false;
    }
    void disarm() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->wakers.erase(waker_id_);
    }

    bool valid() const { return state_ != nullptr; }

private:
    friend class WatchSender<T>;
    explicit WatchReceiver(std::shared_ptr<detail::WatchState<T>> state) : state_(std::move(state)), waker_id_(next_id()) {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        seen_ = state_->version;
    }
    std::uint64_t next_id() const {
        if (!state_) return 0;
        std::lock_guard lock(state_->mutex);
        return state_->next_waker_id++;
    }

    std::shared_ptr<detail::WatchState<T>> state_;
    std::uint64_t seen_ = 0;
    std::uint64_t waker_id_ = 0;
};

}  // namespace hvx_core
