// Channels between threads: an unbounded multi-producer, single-consumer queue that notices when
// the other side is gone, and a one-shot channel for a single answer.
//
// A send never waits. The receiver takes values without waiting (try_recv), waits on its own thread
// (recv, recv_for), or waits on an Asio runtime: it installs a waker with arm(), which a later send
// (or the last sender leaving) calls from the sender's thread. The awaitable side lives in
// async_wait.hpp, so that this header stays free of Asio.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace hvx_core {

// What a receive found.
enum class RecvStatus { Value, Empty, Disconnected };

template <class T>
struct Received {
    RecvStatus status = RecvStatus::Empty;
    std::optional<T> value;
    explicit operator bool() const { return status == RecvStatus::Value; }
};

namespace detail {

template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t senders = 0;
    bool receiver_alive = true;
    // Called under `mutex` when a value arrives or the last sender leaves. The receiver clears it
    // (under the same mutex) before whatever it wakes goes away, so a late sender never calls into
    // a runtime that no longer exists.
    std::function<void()> waker;

    // Nothing more to wait for: a value, no sender left, or the receiver closed.
    bool settled_locked() const { return !queue.empty() || senders == 0 || !receiver_alive; }
    void wake_locked() {
        if (waker) waker();
    }
};

}  // namespace detail

template <class T>
class Receiver;

// The sending end. Copies share the channel; the receiver sees a disconnect when the last copy is gone.
template <class T>
class Sender {
public:
    Sender() = default;
    Sender(const Sender& other) : state_(other.state_) { attach(); }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() { reset(); }

    // Queues a value without blocking. False when the receiver is gone or closed (the value is dropped).
    bool send(T value) const {
        if (!state_) return false;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive) return false;
            state_->queue.push_back(std::move(value));
            state_->wake_locked();
        }
        state_->ready.notify_one();
        return true;
    }

    bool connected() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->receiver_alive;
    }

    // Lets go of the channel; the receiver sees the disconnect when this was the last sender.
    void reset() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            if (--state_->senders == 0) state_->wake_locked();
        }
        state_->ready.notify_all();
        state_.reset();
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel();
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) { attach(); }

    void attach() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        ++state_->senders;
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// The receiving end; move-only. Destroying it closes the channel.
template <class T>
class Receiver {
public:
    Receiver() = default;
    // A move takes back the waker armed on `other`: the wait that armed it disarms `other`, which
    // then reaches no channel.
    Receiver(Receiver&& other) noexcept {
        other.disarm();
        state_ = std::move(other.state_);
    }
    Receiver& operator=(Receiver&& other) noexcept {
        close();
        other.disarm();
        state_ = std::move(other.state_);
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { close(); }

    // A value when one is queued; Empty while senders remain; Disconnected once they are all gone
    // and the queue is drained, or once the receiver is closed.
    Received<T> try_recv() {
        if (!state_) return {RecvStatus::Disconnected, std::nullopt};
        std::lock_guard lock(state_->mutex);
        return take_locked();
    }

    // Waits on this thread until a value arrives or every sender is gone.
    Received<T> recv() {
        if (!state_) return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [&] { return state_->settled_locked(); });
        return take_locked();
    }

    // Waits at most `timeout`; Empty when it passed without a value.
    template <class Rep, class Period>
    Received<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
        if (!state_) return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock lock(state_->mutex);
        state_->ready.wait_for(lock, timeout, [&] { return state_->settled_locked(); });
        return take_locked();
    }

    // True when try_recv would not answer Empty. Otherwise keeps `waker`, which the next send or
    // the last sender's leaving calls (from that thread, under the channel's lock: it must only
    // post, never call back into the channel). Once disarm, close, a move or the receiver's end
    // returned, the waker is never called again.
    bool arm(std::function<void()> waker) {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        if (state_->settled_locked()) return true;
        state_->waker = std::move(waker);
        return false;
    }
    void disarm() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->waker = nullptr;
    }

    // Refuses every later send and discards what is still queued. A wait under way ends (it finds
    // the channel disconnected).
    void close() {
        if (!state_) return;
        std::deque<T> dropped;  // destroyed outside the lock
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            state_->wake_locked();
            state_->waker = nullptr;
            dropped.swap(state_->queue);
        }
    }

    bool valid() const { return state_ != nullptr; }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel();
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    Received<T> take_locked() {
        if (!state_->queue.empty()) {
            Received<T> out{RecvStatus::Value, std::move(state_->queue.front())};
            state_->queue.pop_front();
            return out;
        }
        const bool ended = state_->senders == 0 || !state_->receiver_alive;
        return {ended ? RecvStatus::Disconnected : RecvStatus::Empty, std::nullopt};
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

// A channel for exactly one answer: the sender is move-only and is used up by send().
template <class T>
class OneshotSender {
public:
    OneshotSender() = default;
    explicit OneshotSender(Sender<T> inner) : inner_(std::move(inner)) {}
    OneshotSender(OneshotSender&&) noexcept = default;
    OneshotSender& operator=(OneshotSender&&) noexcept = default;
    OneshotSender(const OneshotSender&) = delete;
    OneshotSender& operator=(const OneshotSender&) = delete;

    bool send(T value) && {
        Sender<T> inner = std::move(inner_);
        return inner.send(std::move(value));
    }

private:
    Sender<T> inner_;
};

template <class T>
std::pair<OneshotSender<T>, Receiver<T>> oneshot() {
    auto [tx, rx] = channel<T>();
    return {OneshotSender<T>(std::move(tx)), std::move(rx)};
}

}  // namespace hvx_core
