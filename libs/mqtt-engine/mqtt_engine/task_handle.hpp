// A task on the engine's runtime that can be awaited with a deadline, tested for completion and
// aborted. The abort is cooperative: it cuts the wait the task is in and makes its next wait fail.
// Use on the runtime's own thread only.
#pragma once

#include <hvx_core/async_wait.hpp>
#include <hvx_core/change_notice.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <memory>
#include <string>

namespace mqtt_engine::engine {

class TaskHandle {
public:
    TaskHandle() = default;
    // `what` names the task in the log line of an unexpected exception.
    static TaskHandle spawn(const asio::any_io_executor& executor, asio::awaitable<void> body, std::string what);

    bool valid() const { return state_ != nullptr; }
    bool finished() const { return !state_ || state_->done; }
    void abort();
    // True once the task has finished; false when `deadline` passed first (or the waiter was cancelled).
    asio::awaitable<bool> wait_until(hvx_core::async::Clock::time_point deadline) const;

private:
    struct State {
        bool done = false;
        hvx_core::ChangeNotice ended;
        hvx_core::async::Abort abort;
    };
    std::shared_ptr<State> state_;
};

}  // namespace mqtt_engine::engine
