// Starting and stopping the engine thread "mb-engine" and its single-threaded runtime.
#include <mb_engine/engine.hpp>

#include <mb_engine/engine_loop.hpp>

#include <hvx_core/runtime_thread.hpp>

namespace mb_engine::engine {
namespace {

constexpr const char* log_target = "mb_engine::engine";

struct ThreadState {
    hvx_core::Receiver<Command> commands;
    RunInputs inputs;
};

}  // namespace

struct EngineHandle::Impl final : hvx_core::EngineState {
    CommandSender tx;
    std::shared_ptr<shared::Shared> shared;
    hvx_core::RuntimeThread thread;
    Timing timing;

    void stop() override {
        if (!thread.joinable()) return;
        tx.send(Command{Command::Shutdown{}});
        tx.reset();
        thread.end_within(timing.stop_wait);
    }
};

EngineHandle::Impl& EngineHandle::impl() const { return state_as<Impl>(); }

hvx_core::Result<EngineHandle> EngineHandle::start(StartInputs inputs) {
    try {
        auto impl = std::make_unique<Impl>();
        impl->shared = std::make_shared<shared::Shared>();
        impl->timing = inputs.timing;
        auto [tx, rx] = hvx_core::channel<Command>();
        impl->tx = std::move(tx);

        auto state = std::make_shared<ThreadState>();
        state->commands = std::move(rx);
        state->inputs = RunInputs{impl->shared,           std::move(inputs.repaint), std::move(inputs.maps_folder),
                                  std::move(inputs.transport), inputs.timing,        std::move(inputs.work)};
        impl->thread = hvx_core::RuntimeThread(
            "mb-engine", log_target, [state] { return run(state->commands, std::move(state->inputs)); },
            [state] { state->commands.close(); });
        return EngineHandle(std::move(impl));
    } catch (const std::exception& e) {
        return hvx_core::fail(e.what());
    }
}

bool EngineHandle::send(Command command) const { return holds_engine() && impl().tx.send(std::move(command)); }

const CommandSender& EngineHandle::tx() const { return impl().tx; }

const std::shared_ptr<shared::Shared>& EngineHandle::shared() const { return impl().shared; }

}  // namespace mb_engine::engine
