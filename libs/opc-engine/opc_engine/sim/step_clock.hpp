// The clock of the simulator's bounded waits: how long a new server may take to listen, how long a
// stopping one may take to end. In the program it is the runtime's steady clock; tests hand in a
// clock they move by hand, so a 30 s or 5 s budget passes when the test says and no test sleeps.
#pragma once

#include <hvx_core/async_wait.hpp>
#include <hvx_core/task_handle.hpp>

#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>

#include <memory>

namespace opc_engine::sim {

using StepTime = hvx_core::async::Clock::time_point;

class StepClock {
public:
    virtual ~StepClock() = default;
    virtual StepTime now() const = 0;
    // Arranges for `timer`'s wait to end once this clock reaches `deadline`; called before the wait.
    virtual void wake_at(const std::shared_ptr<asio::steady_timer>& timer, StepTime deadline) const = 0;
};

// The runtime's steady clock; one object serves every simulator.
std::shared_ptr<const StepClock> system_step_clock();

// Sleeps until `clock` reaches `deadline`; false when the waiting task was cancelled first.
asio::awaitable<bool> sleep_until(const StepClock& clock, StepTime deadline);

// One side of a race (`a || b`): each side runs as a task of its own, which a cancellation (the
// other side won, or the racing task was aborted) must end through its waits' results, not by an
// exception; two such exceptions would reach the racing task as a failure.
template <class T>
asio::awaitable<T> calmly(asio::awaitable<T> wait) {
    co_await asio::this_coro::throw_if_cancelled(false);
    co_return co_await std::move(wait);
}

// Waits until `task` ends or `clock` reaches `deadline`; true when the task ended.
asio::awaitable<bool> join_until(const hvx_core::async::TaskHandle& task, const StepClock& clock, StepTime deadline);

}  // namespace opc_engine::sim
