// The MQTT plug-in's side of its engine: the engine while it runs, what the plug-in mirrors of its
// sessions (session_mirror.hpp), and whether the engine was ended. The plug-in owns one; its flows
// are handed the parts they work on.
#pragma once

#include <mqtt_ui/plugin/session_mirror.hpp>

#include <mqtt_engine/engine.hpp>

#include <optional>

namespace mqtt_ui::plugin {

struct EngineLink {
    std::optional<mqtt_engine::engine::EngineHandle> engine;
    SessionMirror sessions;
    bool shut_down = false;  // the engine was ended and stays so
};

}  // namespace mqtt_ui::plugin
