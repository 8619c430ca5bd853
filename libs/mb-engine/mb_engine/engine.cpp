// Starting and stopping the engine thread "mb-engine" and its single-threaded runtime.
#include <mb_engine/engine.hpp>

#include <mb_engine/engine_log.hpp>
#include <mb_engine/engine_loop.hpp>

#include <hvx_core/engine_core.hpp>

namespace mb_engine::engine {

// Builds the engine's state, starts the thread that executes `run` on the caller's inputs, and
// reaches commands and shared state through the handle. The timing is stored before the thread
// starts, because `stop` takes its wait limit from it.
struct EngineHandle::Impl final : hvx_core::EngineState, hvx_core::EngineCore<Command, shared::Shared> {
    Timing timing;

    void stop() override { end(timing.stop_wait, Command{Command::Shutdown{}}); }
};

EngineHandle::Impl& EngineHandle::impl() const { return state_as<Impl>(); }

hvx_core::Result<EngineHandle> EngineHandle::start(StartInputs inputs) {
    try {
        auto impl = std::make_unique<Impl>();
        impl->timing = inputs.timing;
        impl->start("mb-engine", log_target,
                    RunInputs{impl->shared, std::move(inputs.repaint), std::move(inputs.maps_folder),
                              std::move(inputs.transport), inputs.timing, std::move(inputs.work)},
                    run);
        // Reached after `impl->start` has returned; an exception thrown before that becomes the
        // error text.
        return EngineHandle(std::move(impl));
    } catch (const std::exception& e) {
        return hvx_core::fail(e.what());
    }
}

// The engine check comes first, so a handle without an engine answers false and `impl()` is not
// reached.
bool EngineHandle::send(Command command) const { return holds_engine() && impl().tx.send(std::move(command)); }

const CommandSender& EngineHandle::tx() const { return impl().tx; }

const std::shared_ptr<shared::Shared>& EngineHandle::shared() const { return impl().shared; }

}  // namespace mb_engine::engine
