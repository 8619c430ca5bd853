// The MQTT plug-in's side of its engine: the engine while it runs, what the plug-in mirrors of its
// sessions (session_mirror.hpp), and the connections a tab, command or flow has asked to connect, so
// that showing a tab again does not reconnect one the user disconnected. The plug-in owns one; its
// flows are handed the parts they work on.
#pragma once

#include <mqtt_ui/plugin/session_mirror.hpp>

#include <mqtt_engine/engine.hpp>

#include <optional>
#include <string>
#include <vector>

namespace mqtt_ui::plugin {

struct EngineLink {
    std::optional<mqtt_engine::engine::EngineHandle> engine;
    SessionMirror sessions;
    std::vector<std::string> connect_requested;
    bool shut_down = false;  // the engine was ended and stays so
};

}  // namespace mqtt_ui::plugin
