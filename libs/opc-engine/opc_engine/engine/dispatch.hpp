// The dispatch of one command: the engine handles Connect, TestConnect, GetEndpoints, the
// certificate, simulator and recording commands itself and forwards every other kind, unchanged,
// to the task of the connection it names. It never waits.
#pragma once

#include <opc_engine/engine/context.hpp>

#include <string_view>

namespace opc_engine::engine {

void dispatch(EngineContext& ctx, Command command);

// Stores a refusal: "{reason}: conn-{n}" as a failed result under the command's request id when it
// carries one, and in the error queue.
void refuse(EngineContext& ctx, ConnId conn, const Command& command, std::string_view reason);
void refuse(EngineContext& ctx, ConnId conn, std::optional<RequestId> request, std::string_view reason);

// Clamps the profile's settings, creates the connection's record and starts its task; refused
// while a task for `conn` still runs.
void start_connection(EngineContext& ctx, ConnId conn, ConnectionProfile profile, bool persist);

}  // namespace opc_engine::engine
