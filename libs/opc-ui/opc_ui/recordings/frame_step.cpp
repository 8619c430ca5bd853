#include <opc_ui/recordings/frame_step.hpp>

#include <opc_ui/recordings/rows.hpp>

namespace opc_ui::recordings {

void frame_step(const FrameParts& parts, double ui_time) {
    // The engine stamps a recording's status with the system clock, so the run is stamped with it
    // too: the live state's wall clock is that clock unless a test set both.
    const std::int64_t wall_ms = parts.live.clock.wall();
    if (take_scan(parts.recordings)) {
        parts.live.recordings = recording_rows(parts.recordings.list, wall_ms);
        ++parts.live.ui_revision;
    }
    collect(parts.loads);
    const ControlInputs in{parts.live, parts.snapshot, parts.recordings.folder, parts.wanted,
                           wall_ms,    ui_time,        parts.requests};
    if (control_recording(parts.control, in)) start_scan(parts.recordings, parts.spawn);
}

}  // namespace opc_ui::recordings
