// What the frame does for each connection it started: takes the engine's answers to the requests
// the connection sent (metadata browses, type-name reads), asks for the names of newly seen type
// definitions, and runs one step of the subscription setup. Nothing waits; an answer not there
// yet leaves its request pending for a later frame.
//
// How the frame's steps send the engine a command: through the live link's engine while it runs.
//
// Connects that waited for a password or key passphrase: once the secret worker answers, the frame
// sends the connect, or drops the connection's row and tells the user why it did not connect.
#pragma once

#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/engine.hpp>
#include <opc_engine/engine/shared.hpp>

#include <functional>
#include <string_view>
#include <utility>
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

// Sends one command to the engine; dropped once the engine has ended.
using SendCommand = std::function<void(opc_engine::engine::Command)>;

// The live link's engine, or nothing without one.
inline SendCommand engine_sender(const live::LiveLink& live) {
    return [&live](opc_engine::engine::Command command) {
        if (live.engine) live.engine->send(std::move(command));
    };
}

inline constexpr std::string_view could_not_connect = "Could not connect";
inline constexpr std::string_view background_work_failed = "The background work failed";

// Takes every answer that is there, in list order, and keeps the unanswered connects in order. A
// ready connect is sent at once; a refusal, a missing password or a worker that ended without an
// answer ("The background work failed") drops the connection's live entry and leaves the notice
// "Could not connect" with "<profile name>: <why>" (the id when the profile has gone since).
void take_deferred_connects(live::LiveLink& live, const SendCommand& send);

}  // namespace opc_ui::frame
