// Waiting on an Asio runtime for a channel, a change notice or a deadline. A source offers
// `arm(waker)`: true when it is ready now, otherwise it keeps the waker and calls it (from any
// thread) when it becomes ready. The waker posts a cancel of a timer onto the runtime; the timer is
// fresh for every wait and held weakly, so a late waker can neither touch a finished wait nor cut
// a later one short.
//
// Only the engines' sources include this header: it brings in Asio (standalone, ASIO_STANDALONE).
#pragma once

#include <hvx_core/channel.hpp>
#include <hvx_core/repaint_pacer.hpp>

#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace hvx_core::async {

using Clock = std::chrono::steady_clock;

// Expected failures come back as values; only bugs throw.
//
// g++ 12 miscompiles a co_await inside the condition of an if or while statement and inside ?:,
// && and || (a by-value parameter of the coroutine is then read from the caller's temporary, long
// gone): await into a local first, then test the local.
inline constexpr auto nothrow = asio::experimental::as_tuple(asio::use_awaitable);

enum class Wake { Ready, Deadline, Cancelled };

// True once the coroutine's cancellation slot has been emitted on.
inline asio::awaitable<bool> cancelled() {
    asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
    co_return state.cancelled() != asio::cancellation_type::none;
}

// Waits until `source` is ready, `deadline` passed (none: no deadline) or the coroutine is cancelled.
template <class Source>
asio::awaitable<Wake> wait_ready(Source& source, std::optional<Clock::time_point> deadline) {
    auto ex = co_await asio::this_coro::executor;
    for (;;) {
        const bool stop = co_await cancelled();
        if (stop) co_return Wake::Cancelled;
        auto timer = std::make_shared<asio::steady_timer>(ex, deadline.value_or(Clock::time_point::max()));
        std::weak_ptr<asio::steady_timer> weak = timer;
        if (source.arm([ex, weak] {
                asio::post(ex, [weak] {
                    if (auto t = weak.lock()) t->cancel();
                });
            }))
            co_return Wake::Ready;
        struct Disarm {
            Source& source;
            ~Disarm() { source.disarm(); }  // also when the frame is destroyed with the runtime
        } disarm{source};
        auto [ec] = co_await timer->async_wait(nothrow);
        const bool stopped = co_await cancelled();
        if (stopped) co_return Wake::Cancelled;
        if (!ec) co_return Wake::Deadline;
        // Woken by the source: look again.
    }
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

// A change notice whose waker wakes the task only from `due` on: a change before then is stored in
// the notice and costs the publisher a clock reading, not a handler.
template <class Source>
struct NoticeFrom {
    Source& notice;
    Clock::time_point due;

    bool arm(std::function<void()> waker) {
        return notice.arm([waker = std::move(waker), from = due] {
            if (Clock::now() >= from) waker();
        });
    }
    void disarm() { notice.disarm(); }
};

// An engine's repaint task: forever wait for `notice` and call `repaint` as RepaintPacer says.
// Changes not yet repainted fold into the notice's one permit, so none is lost and the window is
// asked at most once per gap. `keep` holds whatever owns `notice`. Ends when cancelled.
template <class Source>
asio::awaitable<void> repaint_loop([[maybe_unused]] std::shared_ptr<const void> keep, Source& notice, std::function<void()> repaint,
                                   Clock::duration gap) {
    co_await asio::this_coro::throw_if_cancelled(false);
    RepaintPacer pacer(gap);
    for (;;) {
        NoticeFrom<Source> source{notice, pacer.due()};
        const Wake wake = co_await wait_ready(source, pacer.look_again(Clock::now()));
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

}  // namespace hvx_core::async
