// Starting and stopping the engine thread "mb-engine" and its single-threaded runtime.
#include <mb_engine/engine.hpp>

#include <mb_engine/engine_loop.hpp>

#include <hvx_core/log.hpp>
#include <hvx_core/worker_thread.hpp>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

namespace mb_engine::engine {
namespace {

constexpr const char* log_target = "mb_engine::engine";
constexpr std::chrono::milliseconds stopped_runtime_wait{1000};

// Lets `stop` reach the runtime while the thread owns it; cleared before the runtime is destroyed.
struct RuntimeSlot {
    std::mutex mutex;
    asio::io_context* context = nullptr;
};

struct ThreadState {
    std::unique_ptr<asio::io_context> context;
    hvx_core::Receiver<Command> commands;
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
        // Tasks still left (an aborted connection's last wake-up) are dropped with the runtime.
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
    CommandSender tx;
    std::shared_ptr<shared::Shared> shared;
    std::shared_ptr<RuntimeSlot> slot;
    hvx_core::WorkerThread thread;
    Timing timing;
};

EngineHandle::EngineHandle(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EngineHandle::EngineHandle(EngineHandle&&) noexcept = default;
EngineHandle& EngineHandle::operator=(EngineHandle&& other) noexcept {
    if (this != &other) {
        stop();
        impl_ = std::move(other.impl_);
    }
    return *this;
}
EngineHandle::~EngineHandle() { stop(); }

hvx_core::Result<EngineHandle> EngineHandle::start(StartInputs inputs) {
    try {
        auto impl = std::make_unique<Impl>();
        impl->shared = std::make_shared<shared::Shared>();
        impl->slot = std::make_shared<RuntimeSlot>();
        impl->timing = inputs.timing;
        auto [tx, rx] = hvx_core::channel<Command>();
        impl->tx = std::move(tx);

        auto state = std::make_shared<ThreadState>();
        state->context = std::make_unique<asio::io_context>(1);
        state->commands = std::move(rx);
        state->inputs = RunInputs{impl->shared,           std::move(inputs.repaint), std::move(inputs.maps_folder),
                                  std::move(inputs.transport), inputs.timing,        std::move(inputs.work)};
        state->slot = impl->slot;
        impl->slot->context = state->context.get();
        impl->thread = hvx_core::WorkerThread("mb-engine", [state] { run_thread(*state); });
        return EngineHandle(std::move(impl));
    } catch (const std::exception& e) {
        return hvx_core::fail(e.what());
    }
}

bool EngineHandle::send(Command command) const { return impl_ && impl_->tx.send(std::move(command)); }

const CommandSender& EngineHandle::tx() const { return impl_->tx; }

const std::shared_ptr<shared::Shared>& EngineHandle::shared() const { return impl_->shared; }

void EngineHandle::stop() {
    if (!impl_ || !impl_->thread.joinable()) return;
    impl_->tx.send(Command{Command::Shutdown{}});
    impl_->tx.reset();
    if (impl_->thread.join_for(impl_->timing.stop_wait)) return;
    HVX_WARN(log_target, "the engine did not stop in time; stopping its runtime");
    {
        std::lock_guard lock(impl_->slot->mutex);
        if (impl_->slot->context) impl_->slot->context->stop();
    }
    if (impl_->thread.join_for(stopped_runtime_wait)) return;
    HVX_ERROR(log_target, "the engine thread is stuck; giving it up");
    impl_->thread.detach();
}

}  // namespace mb_engine::engine
