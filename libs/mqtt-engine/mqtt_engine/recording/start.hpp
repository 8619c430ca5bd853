// Starting a recording of a connection: the manifest and first message from what the connection's
// state already holds, the shared status, the queue and the writer thread "mqtt-recording". Fits
// `engine::RecordingStarter`; the command loop has already refused a second recording and an unknown
// connection.
//
// Where recordings go by default: the configuration folder's "mqtt/recordings", or, without one, a
// private folder of this user (never a fixed name in the shared temporary folder, which another user
// could create first or point elsewhere).
#pragma once

#include <mqtt_engine/engine.hpp>

#include <hvx_core/recording_dirs.hpp>
#include <hvx_core/result.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace mqtt_engine::recording {

hvx_core::Result<shared::RecordingEntry> start_recording(const engine::RecordingRequest& request, shared::EngineShared& shared,
                                                         const EngineLimits& limits);

using hvx_core::prepare_private_dir;

// "halvex-mqtt-recordings-{uid}": this user's recordings folder in the shared temporary folder.
std::string private_recordings_name();

// `MQTT_UI_RECORDINGS_DIR` when set; else `config_dir`/mqtt/recordings; else a private folder of this
// user: $XDG_RUNTIME_DIR/halvex-mqtt-recordings, or the temporary folder's
// "halvex-mqtt-recordings-{uid}", checked by `prepare_private_dir`.
hvx_core::Result<std::filesystem::path> recordings_dir(const std::optional<std::filesystem::path>& config_dir);

}  // namespace mqtt_engine::recording
