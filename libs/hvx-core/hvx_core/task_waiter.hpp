// The waits of a task on an Asio runtime for a source, a deadline or the task's cancellation, on
// one timer that the waiter keeps for all of them. A long-lived task (a connection's loop, a
// repaint task) keeps one waiter, and a wait then costs no timer, shared pointer or heap-held
// waker of its own; async_wait.hpp's wait_ready is a waiter used once.
//
// A source offers `arm(waker)`: true when it is ready now, otherwise it keeps the waker and calls
// it (from any thread, under the source's lock) when it becomes ready. The waiter takes the waker
// back with `disarm()` after every arm, ready or not. What the waiter trusts of every source: a
// waker is called only between its arm and the return of the next disarm, never later, and a
// moved or destroyed source calls none. The waker reaches the waiter by a plain pointer and only
// posts a cancel of the wait under way onto the runtime, never cancels at once; a cancel posted by
// an earlier wait finds a later wait number and leaves the wait under way alone, and one that
// comes after the waiter is gone finds nothing to cancel.
//
// Only the engines' sources include this header: it brings in Asio (standalone, ASIO_STANDALONE).
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <cstdint>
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

class TaskWaiter {
public:
    explicit TaskWaiter(const asio::any_io_executor& ex) : state_(std::make_shared<State>(ex)) {}

    // Waits until `source` is ready, `deadline` passed (none: no deadline) or the coroutine is
    // cancelled. A waker called before `from` wakes nothing (what it signals stays with the source).
    template <class Source>
    asio::awaitable<Wake> wait(Source& source, std::optional<Clock::time_point> deadline,
                               Clock::time_point from = Clock::time_point::min()) {
        State& s = *state_;
        for (;;) {
            const asio::cancellation_state before = co_await asio::this_coro::cancellation_state;
            if (before.cancelled() != asio::cancellation_type::none) co_return Wake::Cancelled;
            const std::uint64_t number = ++s.number;
            s.wake_from = from;
            s.timer.expires_at(deadline.value_or(Clock::time_point::max()));
            struct Disarm {
                Source& source;
                ~Disarm() { source.disarm(); }  // also when the frame is destroyed with the runtime
            } disarm{source};
            // Two words: the waker lives inside the std::function, which allocates nothing.
            if (source.arm([state = &s, number] { state->wake(number); })) co_return Wake::Ready;
            auto [ec] = co_await s.timer.async_wait(nothrow);
            const asio::cancellation_state after = co_await asio::this_coro::cancellation_state;
            if (after.cancelled() != asio::cancellation_type::none) co_return Wake::Cancelled;
            if (!ec) co_return Wake::Deadline;
            // Woken by the source: look again.
        }
    }

private:
    struct State : std::enable_shared_from_this<State> {
        explicit State(const asio::any_io_executor& ex) : executor(ex), timer(ex) {}

        // Called under the source's lock while the wait is armed, which keeps the state alive.
        void wake(std::uint64_t of) {
            if (wake_from != Clock::time_point::min() && Clock::now() < wake_from) return;
            asio::post(executor, [weak = weak_from_this(), of] {
                auto state = weak.lock();
                if (state && state->number == of) state->timer.cancel();
            });
        }

        asio::any_io_executor executor;
        asio::steady_timer timer;
        std::uint64_t number = 0;       // of the wait under way; read and written on the runtime only
        Clock::time_point wake_from{};  // set before the source is armed, read by its waker
    };

    std::shared_ptr<State> state_;
};

}  // namespace hvx_core::async
