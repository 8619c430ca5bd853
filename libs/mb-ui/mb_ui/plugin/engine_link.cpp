// The plug-in's side of the Modbus engine: sending the queued commands and stopping the engine.
#include <mb_ui/plugin/engine_link.hpp>

namespace mb_ui::plugin {

void EngineLink::send(std::vector<mb_engine::engine::Command> queue) {
    if (!engine_) return;
    for (auto& c : queue) engine_->send(std::move(c));
}

void EngineLink::stop() {
    auto engine = std::move(engine_);
    engine_.reset();
    idle_state_ = {};
    if (!engine) return;
    // The recording's files are closed before the engine ends; a closed channel drops the command.
    (void)engine->send({mb_engine::engine::Command::StopRecording{}});
    engine->stop();
}

}  // namespace mb_ui::plugin
