// Waiting on an Asio runtime for a channel, a change notice or a deadline, through
// task_waiter.hpp's waiter and its rules for a source's arm and disarm: wait_ready uses a waiter
// once; a long-lived task keeps one for all its waits.
//
// Only the engines' sources include this header: it brings in Asio (standalone, ASIO_STANDALONE).
#pragma once

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint_pacer.hpp>
#include <hvx_core/task_waiter.hpp>

#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace hvx_core::async {

// True once the coroutine's cancellation slot has been emitted on.
inline asio::awaitable<bool> cancelled() {
    asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
    co_return state.cancelled() != asio::cancellation_type::none;
}

// Waits until `source` is ready, `deadline` passed (none: no deadline) or the coroutine is cancelled.
template <class Source>
asio::awaitable<Wake> wait_ready(Source& source, std::optional<Clock::time_point> deadline) {
    TaskWaiter waiter(co_await asio::this_coro::executor);
    const Wake wake = co_await waiter.wait(source, deadline);
    co_return wake;
}

// The next value of `rx`; Disconnected once every sender is gone (or the receiver is closed);
// Empty when `deadline` passed first.
template <class T>
asio::awaitable<Received<T>> receive(Receiver<T>& rx, std::optional<Clock::time_point> deadline = std::nullopt) {
    for (;;) {
        Received<T> got = rx.try_recv();
        if (got.status != RecvStatus::Empty) co_return got;
        const Wake wake = co_await wait_ready(rx, deadline);
        if (wake != Wake::Ready) co_return Received<T>{};
    }
}

// False when the wait was cancelled.
inline asio::awaitable<bool> sleep_for(Clock::duration duration) {
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    auto [ec] = co_await timer.async_wait(nothrow);
    const bool stopped = co_await cancelled();
    co_return !ec && !stopped;
}

// An engine's repaint task: forever wait for `notice` and call `repaint` as RepaintPacer says.
// Changes not yet repainted fold into the notice's one permit, so none is lost and the window is
// asked at most once per gap. `keep` holds whatever owns `notice`. Ends when cancelled. The task
// keeps one waiter: an engine publishes often, and each wake would otherwise make a timer.
template <class Source>
asio::awaitable<void> repaint_loop([[maybe_unused]] std::shared_ptr<const void> keep, Source& notice, std::function<void()> repaint,
                                   Clock::duration gap) {
    co_await asio::this_coro::throw_if_cancelled(false);
    TaskWaiter waiter(co_await asio::this_coro::executor);
    RepaintPacer pacer(gap);
    for (;;) {
        // A change before the pacer's due instant is kept by the notice and wakes nothing.
        const Wake wake = co_await waiter.wait(notice, pacer.look_again(Clock::now()), pacer.due());
        if (wake == Wake::Cancelled) co_return;
        const bool now = pacer.repaint_now(Clock::now(), wake == Wake::Ready);
        if (now && repaint) repaint();
    }
}

// The abort switch of one task: the flag the task checks after every wait, and the signal that
// cuts the wait under way short. Emit only on the runtime's own thread.
struct Abort {
    bool aborted = false;
    asio::cancellation_signal signal;

    void abort() {
        if (aborted) return;
        aborted = true;
        signal.emit(asio::cancellation_type::terminal);
    }
};

// Carried by a spawned task's completion handler, it spends the task's abort switch when the
// handler goes. A handler destroyed without being called means the runtime was torn down with
// the task suspended: the waits the signal would cut are gone with the task's frames, and an
// owner destroyed later in the same teardown must not reach them with its abort.
class AbortSpender {
public:
    explicit AbortSpender(std::shared_ptr<Abort> abort) : abort_(std::move(abort)) {}
    AbortSpender(AbortSpender&&) noexcept = default;
    AbortSpender& operator=(AbortSpender&&) noexcept = default;
    ~AbortSpender() {
        if (abort_) abort_->aborted = true;
    }

private:
    std::shared_ptr<Abort> abort_;
};

}  // namespace hvx_core::async
