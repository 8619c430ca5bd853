// The recording commands. A start takes what the connection's record knows (its server, endpoint
// and security, the namespace table, the subscribed items with their names and last values),
// makes the recording's status and queue, registers it and starts its "opc-recorder" thread; the
// recorder itself makes the folder and the files. A stop closes the recording's queue, which ends
// the recorder once it has written what was queued.
#pragma once

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/settings.hpp>
#include <opc_engine/engine/shared.hpp>

#include <cstdint>

namespace opc_engine::engine {

void start_recording(shared::Shared& shared, const Limits& limits, const StartRecording& command, std::int64_t now_ms);
void stop_recording(shared::Shared& shared, const StopRecording& command);

}  // namespace opc_engine::engine
