// What the frame does for each connection it started: takes the engine's answers to the requests
// the connection sent (metadata browses, type-name reads), asks for the names of newly seen type
// definitions, and runs one step of the subscription setup. Nothing waits; an answer not there
// yet leaves its request pending for a later frame.
#pragma once

#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/engine/shared.hpp>

#include <vector>

namespace opc_ui::frame {

inline constexpr std::uint8_t attribute_display_name = 4;

// The follow-up of one entry under the caller's read lock; true when what the views show changed.
// The ids of the answers it used go to `answered`, for the caller to take once it lets go of the
// lock. An entry whose connection the engine does not list is left as it is.
bool request_item_metadata(live::LiveEntry& entry, const opc_engine::engine::EngineHandle& engine,
                           const opc_engine::engine::shared::State& state, std::vector<opc_engine::RequestId>& answered);

// Every live entry in order under one read lock, then the answers used are taken; a change adds 1
// to `ui_revision`, and the subscriptions the setup created are named for the rows. Needs the engine.
void follow_up_connections(live::LiveLink& live);

}  // namespace opc_ui::frame
