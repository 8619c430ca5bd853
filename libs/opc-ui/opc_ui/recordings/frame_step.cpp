// The recordings' turn in the frame, before the snapshot's refresh: the scan's new listing becomes
// the list's rows, the recordings that views asked for move into place (a closed tab lets its
// recording go in `tab_closed`), then the recording control closes the gap between the application's wish and the engine.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/recordings/rows.hpp>

#include <tessel_ui/context.hpp>

namespace opc_ui {

void OpcPlugin::recordings_frame(tessel_ui::Context& toolkit) {
    // The engine stamps a recording's status with the system clock, so the run is stamped with it
    // too: the live state's wall clock is that clock unless a test set both.
    const std::int64_t wall_ms = live_.clock.wall();
    if (recordings::take_scan(recordings_)) {
        live_.recordings = recordings::recording_rows(recordings_.list, wall_ms);
        ++live_.ui_revision;
    }
    recordings::collect(pages_.recording_loads);
    const recordings::ControlInputs in{live_,   snapshot_.snapshot, recordings_.folder, tool_actions_.recording(),
                                       wall_ms, toolkit.time(),     frame_.requests};
    if (recordings::control_recording(tool_actions_.recording_control(), in)) recordings::start_scan(recordings_, options_.spawn);
}

}  // namespace opc_ui
