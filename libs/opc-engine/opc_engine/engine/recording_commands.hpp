// The recording commands as far as they go without the recorder: the refusals that depend only
// on the connection's record. Until the recorder exists no recording ever runs, so a start on a
// live connection is reported as not started and a stop always finds nothing to stop.
#pragma once

#include <opc_engine/engine/command.hpp>
#include <opc_engine/engine/shared.hpp>

namespace opc_engine::engine {

void start_recording(shared::Shared& shared, const StartRecording& command);
void stop_recording(shared::Shared& shared, const StopRecording& command);

}  // namespace opc_engine::engine
