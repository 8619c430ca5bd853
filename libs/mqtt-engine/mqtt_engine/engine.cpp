// Starting and ending the engine thread "mqtt-engine" and its single-threaded runtime.
#include <mqtt_engine/engine.hpp>

#include <mqtt_engine/engine_loop.hpp>

#include <hvx_core/log.hpp>
#include <hvx_core/worker_thread.hpp>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <fmt/format.h>

#include <mutex>

namespace mqtt_engine::engine {
namespace {

constexpr const char* log_target = "mqtt_engine::engine";
constexpr std::chrono::milliseconds stopped_runtime_wait{1000};

// Lets the handle reach the runtime while the thread owns it; cleared before the runtime goes.
struct RuntimeSlot {
    std::mutex mutex;
    asio::io_context* context = nullptr;
};

struct ThreadState {
    std::unique_ptr<asio::io_context> context;
    hvx_core::Receiver<EngineCommand> commands;
    RunInputs inputs;
    std::shared_ptr<RuntimeSlot> slot;
};

void run_thread(ThreadState& state) {
    asio::io_context& context = *state.context;
    asio::co_spawn(context, run(state.commands, std::move(state.inputs)), [&context](std::exception_ptr error) {
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                HVX_ERROR(log_target, "engine loop failed", {"error", e.what()});
            } catch (...) {
                HVX_ERROR(log_target, "engine loop failed");
            }
        }
        // Tasks still on the runtime (sessions that did not end in time) are dropped with it.
        context.stop();
    });
    context.run();
    state.commands.close();
    {
        std::lock_guard lock(state.slot->mutex);
        state.slot->context = nullptr;
    }
    state.context.reset();
}

}  // namespace

struct EngineHandle::Impl {
    hvx_core::Sender<EngineCommand> tx;
    std::shared_ptr<shared::EngineShared> shared;
    std::shared_ptr<RuntimeSlot> slot;
    hvx_core::WorkerThread thread;
    Timing timing;
};

EngineHandle::EngineHandle(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EngineHandle::EngineHandle(EngineHandle&&) noexcept = default;

EngineHandle& EngineHandle::operator=(EngineHandle&& other) noexcept {
    if (this != &other) {
        this->~EngineHandle();
        new (this) EngineHandle(std::move(other));
    }
    return *this;
}

EngineHandle::~EngineHandle() {
    if (!impl_ || !impl_->thread.joinable()) return;
    close();
    if (join_for(impl_->timing.stop_wait)) return;
    HVX_WARN(log_target, "the engine did not end in time; stopping its runtime");
    {
        std::lock_guard lock(impl_->slot->mutex);
        if (impl_->slot->context) impl_->slot->context->stop();
    }
    if (join_for(stopped_runtime_wait)) return;
    HVX_ERROR(log_target, "the engine thread is stuck; giving it up");
    impl_->thread.detach();
}

hvx_core::Result<EngineHandle> EngineHandle::start(StartInputs inputs) {
    try {
        auto impl = std::make_unique<Impl>();
        impl->shared = std::make_shared<shared::EngineShared>();
        impl->slot = std::make_shared<RuntimeSlot>();
        impl->timing = inputs.timing;
        auto [tx, rx] = hvx_core::channel<EngineCommand>();
        impl->tx = std::move(tx);

        auto state = std::make_shared<ThreadState>();
        state->context = std::make_unique<asio::io_context>(1);
        state->commands = std::move(rx);
        state->inputs = RunInputs{impl->shared,
                                  std::move(inputs.repaint),
                                  inputs.timing,
                                  std::move(inputs.session_task),
                                  std::move(inputs.sim_starter),
                                  std::move(inputs.recording_starter),
                                  inputs.limits};
        state->slot = impl->slot;
        impl->slot->context = state->context.get();
        impl->thread = hvx_core::WorkerThread("mqtt-engine", [state] { run_thread(*state); });
        return EngineHandle(std::move(impl));
    } catch (const std::exception& e) {
        return hvx_core::fail(fmt::format("the MQTT engine did not start: {}", e.what()));
    }
}

bool EngineHandle::send(EngineCommand command) const { return impl_ && impl_->tx.send(std::move(command)); }

const std::shared_ptr<shared::EngineShared>& EngineHandle::shared() const { return impl_->shared; }

void EngineHandle::close() {
    if (impl_) impl_->tx.reset();
}

bool EngineHandle::join_for(std::chrono::milliseconds bound) {
    if (!impl_ || !impl_->thread.joinable()) return true;
    return impl_->thread.join_for(bound);
}

}  // namespace mqtt_engine::engine
