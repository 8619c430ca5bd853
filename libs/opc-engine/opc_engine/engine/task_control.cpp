/*
 * Starts a coroutine on an executor and hands back a shared control whose abort signal can cancel
 * it; the completion handler holds the same control, so it stays valid until the task ends even if
 * the caller drops it.
 */
#include <opc_engine/engine/task_control.hpp>

#include <hvx_core/spawn.hpp>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>

namespace opc_engine::engine {

std::shared_ptr<TaskControl> spawn_task(const asio::any_io_executor& executor, asio::awaitable<void> body,
                                        std::string what, std::shared_ptr<hvx_core::ChangeNotice> ended) {
    auto control = std::make_shared<TaskControl>();
    asio::co_spawn(executor, std::move(body),
                   asio::bind_cancellation_slot(
                       control->abort.signal.slot(),
                       [control, what = std::move(what), ended = std::move(ended)](std::exception_ptr error) {
                           // Set before the notice goes out, so that a woken waiter already finds
                           // the task finished.
                           control->finished = true;
                           hvx_core::log_task_end("opc_engine::engine", what, error);
                           if (ended) ended->notify();
                       }));
    return control;
}

}  // namespace opc_engine::engine
