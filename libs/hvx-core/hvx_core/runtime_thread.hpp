// An engine's thread: a named thread that runs one single-threaded Asio runtime until the engine's
// main task returns. Its owner ends it with a bounded wait: an engine that does not end in time has
// its runtime stopped, and a thread stuck even then is given up, so that a stuck engine never hangs
// the program's exit.
//
// Header only, like async_wait.hpp: only the engines include it (standalone Asio, ASIO_STANDALONE).
#pragma once

#include <hvx_core/log.hpp>
#include <hvx_core/worker_thread.hpp>

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace hvx_core {

class RuntimeThread {
public:
    RuntimeThread() = default;

    // Starts thread `name`; on it, `main()` is spawned on a fresh runtime (concurrency hint 1). When
    // the main task ends the runtime stops, so tasks still on it are dropped with it; `after` then runs
    // on the thread before the runtime is destroyed. An exception escaping the main task is logged
    // under `log_target`. Throws std::system_error when the thread cannot be started.
    RuntimeThread(std::string name, std::string log_target, std::function<asio::awaitable<void>()> main,
                  std::function<void()> after)
        : slot_(std::make_shared<Slot>()), log_target_(std::move(log_target)) {
        auto context = std::make_shared<asio::io_context>(1);
        slot_->context = context.get();
        thread_ = WorkerThread(std::move(name), [context, slot = slot_, target = log_target_, main = std::move(main),
                                                 after = std::move(after)]() mutable {
            asio::io_context& runtime = *context;
            asio::co_spawn(runtime, main(), [&runtime, target](std::exception_ptr error) {
                if (error) log_failure(target, error);
                runtime.stop();
            });
            runtime.run();
            if (after) after();
            {
                std::lock_guard lock(slot->mutex);
                slot->context = nullptr;
            }
            context.reset();
        });
    }

    bool joinable() const { return thread_.joinable(); }
    bool join_for(std::chrono::milliseconds bound) { return !thread_.joinable() || thread_.join_for(bound); }

    // Waits up to `bound` for the thread to end; then stops its runtime and waits a little more; then
    // gives the thread up. True when the thread was joined.
    bool end_within(std::chrono::milliseconds bound) {
        if (join_for(bound)) return true;
        HVX_WARN(log_target_, "the engine did not end in time; stopping its runtime");
        {
            std::lock_guard lock(slot_->mutex);
            if (slot_->context) slot_->context->stop();
        }
        if (join_for(stopped_runtime_wait)) return true;
        HVX_ERROR(log_target_, "the engine thread is stuck; giving it up");
        thread_.detach();
        return false;
    }

private:
    static constexpr std::chrono::milliseconds stopped_runtime_wait{1000};

    // Lets the owner reach the runtime while the thread owns it; cleared before the runtime goes.
    struct Slot {
        std::mutex mutex;
        asio::io_context* context = nullptr;
    };

    static void log_failure(const std::string& target, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            HVX_ERROR(target, "engine loop failed", {"error", e.what()});
        } catch (...) {
            HVX_ERROR(target, "engine loop failed");
        }
    }

    std::shared_ptr<Slot> slot_;
    std::string log_target_;
    WorkerThread thread_;
};

}  // namespace hvx_core
