// The recording control: the application keeps one wish for every protocol (the connection it wants
// recorded); once per frame the plug-in closes the gap between that wish and what its engine
// records. It starts the wanted server's recording, stops one no longer wanted (once), follows the
// running one's status and says how it ended. A start that fails, or a run that ends without being
// stopped, is told once and remembered, so it is not retried every frame, and the application is
// asked to drop the wish.
//
// The recordings' turn in the frame, before the snapshot's refresh: the scan's new listing becomes
// the list's rows, the recordings that views asked for move into place (a closed tab lets its
// recording go in `tab_closed`), then the recording control closes the gap between the
// application's wish and the engine.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/recordings/listing.hpp>
#include <opc_ui/recordings/recording_view.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/thread.hpp>

#include <opc_engine/recording/recorder_feed.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::recordings {

// A recording the engine has not reported on this long after its start did not start.
inline constexpr double start_grace_s = 5.0;

struct RecordingProgress {
    std::uint64_t values = 0;
    std::uint64_t messages = 0;
    std::uint64_t lost = 0;  // values and chunks that did not fit in the writer's queue
};

// The recording this plug-in asked its engine for.
struct RecordingRun {
    std::string server;        // the connection id
    std::string display_name;  // the snapshot's name, else the id
    std::string folder_name;   // as asked for; the engine may add "-2"
    std::int64_t started_wall_ms = 0;
    double started_ui = 0;  // the toolkit's clock, seconds
    RecordingProgress progress;
    bool stop_sent = false;
    opc_engine::ConnId conn{};  // the engine connection it records, kept when the connection is deleted
    std::shared_ptr<opc_engine::recording::RecordingStatus> status;  // the engine's, once it reported
};

struct RecordingControl {
    std::optional<std::string> refused;  // whose start failed, or whose run ended, while it stayed wanted
    std::optional<RecordingRun> run;
    bool losing_data_shown = false;
};

struct ControlInputs {
    live::LiveLink& live;
    const live::Snapshot& snapshot;
    const std::optional<std::filesystem::path>& folder;  // none: recordings were refused in this run
    const std::optional<std::string>& wanted;            // the application's wish
    std::int64_t wall_ms = 0;
    double ui_time = 0;
    std::vector<halvex::PluginRequest>& requests;  // toasts and ToggleRecording
};

// One frame of the control; true when a recording ended, so the caller lists the folder again.
bool control_recording(RecordingControl& control, const ControlInputs& in);

// The recordings' turn in the frame.

// What the step reads and changes of the plug-in's.
struct FrameParts {
    live::LiveLink& live;
    const live::Snapshot& snapshot;
    Recordings& recordings;
    RecordingLoads& loads;                 // the recordings open in tabs
    RecordingControl& control;
    const std::optional<std::string>& wanted;  // the application's wish
    const hvx_core::DetachedSpawn& spawn;      // starts the folder's scan
    std::vector<halvex::PluginRequest>& requests;
};

void frame_step(const FrameParts& parts, double ui_time);

}  // namespace opc_ui::recordings
