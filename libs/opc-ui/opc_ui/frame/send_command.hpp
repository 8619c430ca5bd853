// How the frame's steps send the engine a command: through the live link's engine while it runs.
#pragma once

#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/command.hpp>

#include <functional>
#include <utility>

namespace opc_ui::frame {

// Sends one command to the engine; dropped once the engine has ended.
using SendCommand = std::function<void(opc_engine::engine::Command)>;

// The live link's engine, or nothing without one.
inline SendCommand engine_sender(const live::LiveLink& live) {
    return [&live](opc_engine::engine::Command command) {
        if (live.engine) live.engine->send(std::move(command));
    };
}

}  // namespace opc_ui::frame
