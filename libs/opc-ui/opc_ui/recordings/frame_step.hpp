// The recordings' turn in the frame, before the snapshot's refresh: the scan's new listing becomes
// the list's rows, the recordings that views asked for move into place (a closed tab lets its
// recording go in `tab_closed`), then the recording control closes the gap between the
// application's wish and the engine.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/recordings/control.hpp>
#include <opc_ui/recordings/recording_loads.hpp>
#include <opc_ui/recordings/scan.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/thread.hpp>

#include <optional>
#include <string>
#include <vector>

namespace opc_ui::recordings {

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
