// The engine's tasks are hvx_core's: awaitable with a deadline, tested for completion, aborted.
// An exception that ends one is logged under the engine's target with the task's name.
#pragma once

#include <mqtt_engine/engine_log.hpp>

#include <hvx_core/task_handle.hpp>

#include <string>

namespace mqtt_engine::engine {

using TaskHandle = hvx_core::async::TaskHandle;

inline TaskHandle spawn_task(const asio::any_io_executor& executor, asio::awaitable<void> body, std::string what) {
    return TaskHandle::spawn(executor, std::move(body), log_target, std::move(what));
}

}  // namespace mqtt_engine::engine
