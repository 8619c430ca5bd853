// One task the engine started: whether it has ended, and the switch that cancels it.
#pragma once

#include <hvx_core/async_wait.hpp>
#include <hvx_core/change_notice.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <memory>
#include <string>

namespace opc_engine::engine {

struct TaskControl {
    hvx_core::async::Abort abort;
    bool finished = false;  // read and written on the engine thread only
};

// Spawns `body` on `executor`. When it ends, its control is marked finished and `ended` notified;
// an exception it ends with is logged (target opc_engine::engine, naming `what`) and discarded.
std::shared_ptr<TaskControl> spawn_task(const asio::any_io_executor& executor, asio::awaitable<void> body,
                                        std::string what, std::shared_ptr<hvx_core::ChangeNotice> ended);

}  // namespace opc_engine::engine
