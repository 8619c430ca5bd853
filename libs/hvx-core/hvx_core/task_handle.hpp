// A task on a single-threaded Asio runtime that its owners can await with a time limit, ask
// whether it ended, and abort. Copies share the task: one copy may await it while another keeps
// only the right to abort it. Use every copy on the runtime's own thread.
//
// An abort cuts the wait the task is in (its cancellation slot) and makes its later waits fail
// (async_wait.hpp's waits look at the cancellation state); the task ends at its next wait.
//
// Header only, like async_wait.hpp: only the engines include it (standalone Asio).
#pragma once

#include <hvx_core/async_wait.hpp>
#include <hvx_core/spawn.hpp>
#include <hvx_core/watch.hpp>

#include <asio/any_io_executor.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace hvx_core::async {

class TaskHandle {
public:
    TaskHandle() = default;

    // Spawns `body` on `executor`. An exception that ends it is logged under `target` (a fixed
    // text, see spawn.hpp) with `name`, which the task keeps, and goes no further.
    static TaskHandle spawn(const asio::any_io_executor& executor, asio::awaitable<void> body,
                            std::string_view target, std::string name) {
        TaskHandle handle;
        handle.state_ = std::make_shared<State>();
        handle.state_->name = std::move(name);
        asio::co_spawn(executor, std::move(body),
                       asio::bind_cancellation_slot(handle.state_->abort.signal.slot(),
                                                    [state = handle.state_, target,
                                                     spender = AbortSpender(std::shared_ptr<Abort>(
                                                         handle.state_, &handle.state_->abort))](
                                                        std::exception_ptr error) {
                                                        log_task_end(target, state->name, error);
                                                        state->ended.send(true);
                                                    }));
        return handle;
    }

    bool valid() const { return state_ != nullptr; }
    // A handle of no task counts as ended.
    bool finished() const { return !state_ || state_->ended.subscribe().borrow(); }

    // Turns true when the task ends; for waiting on its end beside other things (wait_ready). A
    // handle of no task gives a receiver of no watch, which counts as ready.
    WatchReceiver<bool> ended() const { return state_ ? state_->ended.subscribe() : WatchReceiver<bool>{}; }

    void abort() const {
        if (state_) state_->abort.abort();
    }

    // True once the task has ended; false when `limit` passed first or the waiter itself was
    // cancelled. The task goes on either way.
    asio::awaitable<bool> join_for(Clock::duration limit) const { return join_until(Clock::now() + limit); }

    // As join_for, with a deadline that several joins can share.
    asio::awaitable<bool> join_until(Clock::time_point deadline) const {
        if (!state_) co_return true;
        auto seen = state_->ended.subscribe();
        for (;;) {
            const bool ended = seen.borrow();
            if (ended) co_return true;
            const Wake wake = co_await wait_ready(seen, deadline);
            if (wake != Wake::Ready) co_return seen.borrow();
        }
    }

private:
    struct State {
        WatchSender<bool> ended{false};
        Abort abort;
        std::string name;
    };
    std::shared_ptr<State> state_;
};

}  // namespace hvx_core::async
