// The waits of one long-lived engine task (a connection's loop, the repaint task) for a source, a
// deadline or the task's cancellation, on one timer that the task keeps for all of them. A wait
// then costs no timer, shared pointer or heap-held waker of its own, and no lookup of the timer
// service. It keeps hvx_core::async::wait_ready's rules: a source's waker (called from any
// thread, under the source's lock) only posts a cancel of the wait under way; a cancel posted
// by an earlier wait finds a later wait number and leaves the wait under way alone; a waker of a
// task that is gone finds nothing to cancel.
#pragma once

#include <hvx_core/async_wait.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace mb_engine::wait {

using Clock = std::chrono::steady_clock;
using hvx_core::async::Wake;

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
            // Two words: the waker lives inside the std::function, which allocates nothing.
            if (source.arm([state = &s, number] { state->wake(number); })) co_return Wake::Ready;
            struct Disarm {
                Source& source;
                ~Disarm() { source.disarm(); }  // also when the frame is destroyed with the runtime
            } disarm{source};
            auto [ec] = co_await s.timer.async_wait(hvx_core::async::nothrow);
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
            if (Clock::now() < wake_from) return;
            asio::post(executor, [weak = weak_from_this(), of] {
                auto state = weak.lock();
                if (state && state->number == of) state->timer.cancel();
            });
        }

        asio::any_io_executor executor;
        asio::steady_timer timer;
        std::uint64_t number = 0;         // of the wait under way; read and written on the runtime only
        Clock::time_point wake_from{};    // set before the source is armed, read by its waker
    };

    std::shared_ptr<State> state_;
};

}  // namespace mb_engine::wait
