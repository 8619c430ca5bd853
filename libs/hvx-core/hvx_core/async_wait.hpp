// Waiting on an Asio runtime for a channel, a change notice or a deadline. A source offers
// `arm(waker)`: true when it is ready now, otherwise it keeps the waker and calls it (from any
// thread, under the source's lock) when it becomes ready. The waker posts a cancel of the waiter's
// timer onto the runtime. A task that waits again and again keeps one Waiter, whose timer serves
// every wait; each wait has a number of its own, and a posted cancel of an earlier wait finds a
// later number and cuts nothing short.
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
#include <thread>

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

// The timer and the wait number a task's waits share. Made once per task, on the runtime's thread;
// it stays in place while a wait is under way (a source's waker points at it).
class Waiter {
public:
    explicit Waiter(const asio::any_io_executor& ex)
        : executor_(ex), timer_(ex), mark_(std::make_shared<Mark>()), home_(std::this_thread::get_id()) {
        mark_->timer = &timer_;
    }
    ~Waiter() { mark_->timer = nullptr; }  // a cancel still queued finds no timer
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

private:
    template <class Source>
    friend asio::awaitable<Wake> wait_ready(Waiter& waiter, Source& source, std::optional<Clock::time_point> deadline);

    // What a queued cancel looks at when it runs: the timer, if the waiter still lives, and the
    // number of the wait under way.
    struct Mark {
        asio::steady_timer* timer = nullptr;
        std::uint64_t wait = 0;
    };

    // The source's waker: one pointer, so that a std::function holds it without allocating. It runs
    // between the source's arm and disarm, while the waiter waits, so the number it reads is the
    // wait's own. On the runtime's own thread (a change the engine itself published, a command of
    // its own loop) the wait is suspended on the timer right now and the timer is cancelled at
    // once; from another thread the cancel is posted, and checks the number when it runs.
    auto waker() {
        return [waiter = this] {
            if (std::this_thread::get_id() == waiter->home_) {
                waiter->timer_.cancel();
                return;
            }
            asio::post(waiter->executor_, [mark = std::weak_ptr<Mark>(waiter->mark_), wait = waiter->mark_->wait] {
                const auto m = mark.lock();
                if (m && m->timer && m->wait == wait) m->timer->cancel();
            });
        };
    }

    asio::any_io_executor executor_;
    asio::steady_timer timer_;
    std::shared_ptr<Mark> mark_;
    std::thread::id home_;  // the runtime's thread
};

// Waits until `source` is ready, `deadline` passed (none: no deadline) or the coroutine is
// cancelled, on the timer of `waiter`.
template <class Source>
asio::awaitable<Wake> wait_ready(Waiter& waiter, Source& source, std::optional<Clock::time_point> deadline) {
    for (;;) {
        // Looked at here rather than through cancelled(): one coroutine frame less per wait.
        const asio::cancellation_state before = co_await asio::this_coro::cancellation_state;
        if (before.cancelled() != asio::cancellation_type::none) co_return Wake::Cancelled;
        ++waiter.mark_->wait;
        waiter.timer_.expires_at(deadline.value_or(Clock::time_point::max()));
        if (source.arm(waiter.waker())) co_return Wake::Ready;
        struct Disarm {
            Source& source;
            ~Disarm() { source.disarm(); }  // also when the frame is destroyed with the runtime
        } disarm{source};
        auto [ec] = co_await waiter.timer_.async_wait(nothrow);
        const asio::cancellation_state after = co_await asio::this_coro::cancellation_state;
        if (after.cancelled() != asio::cancellation_type::none) co_return Wake::Cancelled;
        if (!ec) co_return Wake::Deadline;
        // Woken by the source: look again.
    }
}

// The same with a timer of its own, for a wait now and then.
template <class Source>
asio::awaitable<Wake> wait_ready(Source& source, std::optional<Clock::time_point> deadline) {
    Waiter waiter(co_await asio::this_coro::executor);
    co_return co_await wait_ready(waiter, source, deadline);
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

    template <class Waker>
    bool arm(Waker waker) {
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
    Waiter waiter(co_await asio::this_coro::executor);
    for (;;) {
        NoticeFrom<Source> source{notice, pacer.due()};
        const Wake wake = co_await wait_ready(waiter, source, pacer.look_again(Clock::now()));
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
