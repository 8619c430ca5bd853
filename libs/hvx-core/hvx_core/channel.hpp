// Channels between threads: an unbounded multi-producer, single-consumer queue that notices when
// the other side is gone, and a one-shot channel for a single answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace hvx_core {

// What a non-blocking receive found.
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
    ~Sender() { detach(); }

    // Queues a value without blocking. False when the receiver is gone (the value is dropped).
    bool send(T value) const {
        if (!state_) return false;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive) return false;
            state_->queue.push_back(std::move(value));
        }
        state_->ready.notify_one();
        return true;
    }

    bool connected() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->receiver_alive;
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
    void detach() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            --state_->senders;
        }
        state_->ready.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// The receiving end; move-only.
template <class T>
class Receiver {
public:
    Receiver() = default;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        close();
        state_ = std::move(other.state_);
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { close(); }

    // A value when one is queued; Empty while senders remain; Disconnected once they are all gone
    // and the queue is drained.
    Received<T> try_recv() {
        if (!state_) return {RecvStatus::Disconnected, std::nullopt};
        std::lock_guard lock(state_->mutex);
        return take_locked();
    }

    // Waits until a value arrives or every sender is gone.
    Received<T> recv() {
        if (!state_) return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
        return take_locked();
    }

    // Waits at most `timeout`; Empty when it passed without a value.
    template <class Rep, class Period>
    Received<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
        if (!state_) return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock lock(state_->mutex);
        state_->ready.wait_for(lock, timeout, [&] { return !state_->queue.empty() || state_->senders == 0; });
        return take_locked();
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
        return {state_->senders == 0 ? RecvStatus::Disconnected : RecvStatus::Empty, std::nullopt};
    }

    void close() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->receiver_alive = false;
        state_->queue.clear();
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
