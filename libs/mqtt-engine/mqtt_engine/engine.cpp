// Starting and ending the engine thread "mqtt-engine" and its single-threaded runtime.
#include <mqtt_engine/engine.hpp>

#include <mqtt_engine/engine_log.hpp>
#include <mqtt_engine/engine_loop.hpp>

#include <hvx_core/engine_core.hpp>

#include <fmt/format.h>

namespace mqtt_engine::engine {

// The base handle holds this as an EngineState and calls stop() through it; EngineCore brings the
// channel, the shared state and the thread used below.
struct EngineHandle::Impl final : hvx_core::EngineState, hvx_core::EngineCore<EngineCommand, shared::EngineShared> {
    Timing timing;

    // The loop ends when its channel closes.
    void stop() override { end(timing.stop_wait); }
};

EngineHandle::Impl& EngineHandle::impl() const { return state_as<Impl>(); }

hvx_core::Result<EngineHandle> EngineHandle::start(StartInputs inputs) {
    try {
        auto impl = std::make_unique<Impl>();
        // Kept here as well, because stop() needs stop_wait long after the inputs went to the
        // engine thread.
        impl->timing = inputs.timing;
        impl->start("mqtt-engine", log_target,
                    RunInputs{impl->shared, std::move(inputs.repaint), inputs.timing, std::move(inputs.session_task),
                              std::move(inputs.sim_starter), std::move(inputs.recording_starter), inputs.limits},
                    run);
        return EngineHandle(std::move(impl));
    } catch (const std::exception& e) {
        return hvx_core::fail(fmt::format("the MQTT engine did not start: {}", e.what()));
    }
}

// The holds_engine() test must come before impl(), which needs a held state.
bool EngineHandle::send(EngineCommand command) const { return holds_engine() && impl().tx.send(std::move(command)); }

const std::shared_ptr<shared::EngineShared>& EngineHandle::shared() const { return impl().shared; }

void EngineHandle::close() {
    // Dropping the sender is the shutdown signal: run() sees the channel as disconnected once the
    // queue is empty.
    if (holds_engine()) impl().tx.reset();
}

bool EngineHandle::join_for(std::chrono::milliseconds bound) {
    // A handle without an engine has nothing to wait for and counts as ended.
    if (!holds_engine()) return true;
    return impl().thread.join_for(bound);
}

}  // namespace mqtt_engine::engine
