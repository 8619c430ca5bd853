// The plug-in's side of the Modbus engine: the engine's handle (none when its thread did not
// start), the commands the frame queued for it and sends after drawing, and the empty state the
// views read while no engine runs.
#pragma once

#include <mb_engine/engine.hpp>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace mb_ui_test {
struct PluginProbe;
}

namespace mb_ui::plugin {

class EngineLink {
public:
    // Takes over the started engine.
    void run(mb_engine::engine::EngineHandle handle) { engine_.emplace(std::move(handle)); }
    bool running() const { return engine_.has_value(); }

    // Runs `look` on the engine's shared state under its read lock, or on the empty state when
    // the engine did not start.
    template <class F>
    decltype(auto) read_state(F&& look) const {
        if (engine_) return engine_->shared()->read(std::forward<F>(look));
        return look(static_cast<const mb_engine::shared::EngineState&>(idle_state_));
    }
    // The running engine's shared state (null when it did not start): whoever holds it may still
    // look at what the engine left after it stops.
    std::shared_ptr<mb_engine::shared::Shared> shared() const { return engine_ ? engine_->shared() : nullptr; }

    // The commands queued and not yet sent, in order.
    std::vector<mb_engine::engine::Command>& commands() { return commands_; }
    const std::vector<mb_engine::engine::Command>& commands() const { return commands_; }
    // Sends `queue` to the engine in order; drops it when the engine did not start.
    void send(std::vector<mb_engine::engine::Command> queue);
    // Takes the engine out (the views read the empty state from then on), finishes a running
    // recording, then stops the engine thread within the engine's stop bound.
    void stop();

private:
    // Tests plant in the empty state what the engine would report.
    friend struct mb_ui_test::PluginProbe;

    std::optional<mb_engine::engine::EngineHandle> engine_;
    std::vector<mb_engine::engine::Command> commands_;  // sent after drawing, in order
    mb_engine::shared::EngineState idle_state_;
};

}  // namespace mb_ui::plugin
