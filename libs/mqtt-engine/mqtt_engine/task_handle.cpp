/*
 * Starts a coroutine as a task whose state is shared between the handle and the completion
 * handler, so either may go away first. The handler marks the end, and abort and wait_until act on
 * that mark.
 */
#include <mqtt_engine/task_handle.hpp>

#include <mqtt_engine/engine_log.hpp>

#include <hvx_core/spawn.hpp>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>

namespace mqtt_engine::engine {

TaskHandle TaskHandle::spawn(const asio::any_io_executor& executor, asio::awaitable<void> body, std::string what) {
    TaskHandle handle;
    handle.state_ = std::make_shared<State>();
    asio::co_spawn(executor, std::move(body),
                   asio::bind_cancellation_slot(handle.state_->abort.signal.slot(),
                                                [state = handle.state_, what = std::move(what),
                                                 spender = hvx_core::async::AbortSpender(std::shared_ptr<hvx_core::async::Abort>(
                                                     handle.state_, &handle.state_->abort))](std::exception_ptr e) {
                                                    hvx_core::log_task_end(log_target, what, e);
                                                    // Set before the notification, because a woken
                                                    // waiter tests done again.
                                                    state->done = true;
                                                    state->ended.notify();
                                                }));
    return handle;
}

void TaskHandle::abort() {
    if (state_ && !state_->done) state_->abort.abort();
}

asio::awaitable<bool> TaskHandle::wait_until(hvx_core::async::Clock::time_point deadline) const {
    // The local copy keeps the state alive while suspended, even if the handle is destroyed.
    const auto state = state_;
    if (!state) co_return true;
    while (!state->done) {
        const hvx_core::async::Wake wake = co_await hvx_core::async::wait_ready(state->ended, deadline);
        if (wake != hvx_core::async::Wake::Ready) break;
    }
    co_return state->done;
}

}  // namespace mqtt_engine::engine
