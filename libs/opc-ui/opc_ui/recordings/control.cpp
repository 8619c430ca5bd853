#include <opc_ui/recordings/control.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/live/engine_view.hpp>
#include <opc_ui/recordings/listing.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <memory>

namespace opc_ui::recordings {
namespace {

using opc_engine::engine::shared::ConnState;
using opc_engine::recording::RecordingPhase;
using opc_engine::recording::RecordingStatus;
namespace icons = tessel_ui::icons;

void toast(const ControlInputs& in, std::string title, std::string detail, std::string_view icon,
           halvex::Tone tone = halvex::Tone::None) {
    in.requests.push_back(halvex::request::ShowToast{std::move(title), std::move(detail), std::string(icon), tone});
}

std::optional<ConnState> engine_state(const live::EngineView& live, opc_engine::ConnId conn) {
    if (!live.shared) return std::nullopt;
    return live.shared->read([&](const auto& s) -> std::optional<ConnState> {
        const auto* record = s.connection(conn);
        return record ? std::optional(record->state) : std::nullopt;
    });
}

void send_stop(const live::EngineView& live, const RecordingRun& run) {
    if (live.engine) live.engine->stop_recording(run.conn);
}

// Each item with a unit text, in subscription and item order: the recorder writes the unit beside
// the values.
std::vector<std::pair<opc_core::NodeId, std::string>> units_of(const live::ConnSnapshot& row) {
    std::vector<std::pair<opc_core::NodeId, std::string>> units;
    for (const auto& sub : row.subscriptions)
        for (const auto& item : sub.items)
            if (!item->units.empty()) units.emplace_back(item->node, item->units);
    return units;
}

hvx_core::Status start_check(const ControlInputs& in, const std::string& id) {
    if (!in.live.engine || !in.live.shared) return hvx_core::fail("The engine is not running.");
    // A recordings folder refused at start-up (a link, another user's) is never written to.
    if (!in.folder) return hvx_core::fail("Recordings are off in this run: the recordings folder cannot be used.");
    const live::LiveEntry* entry = in.live.entry(id);
    if (!entry) return hvx_core::fail(fmt::format("{} has no session to record.", id));
    if (engine_state(in.live, entry->conn) != ConnState::Connected)
        return hvx_core::fail("Connect to the server first: a recording needs a live session.");
    return hvx_core::ok();
}

// Asks the application to drop a wish whose start failed, or whose run ended on its own.
void refuse(RecordingControl& control, const ControlInputs& in, const std::string& id) {
    if (in.wanted != id) return;
    control.refused = id;
    in.requests.push_back(halvex::request::ToggleRecording{id});
}

void start(RecordingControl& control, const ControlInputs& in, const live::ConnSnapshot& row) {
    if (auto checked = start_check(in, row.id); !checked) {
        toast(in, "Cannot record", checked.error(), icons::circle_dot);
        refuse(control, in, row.id);
        return;
    }
    RecordingRun run{row.id, row.name.empty() ? row.id : row.name, recording_folder_name(row.id, in.wall_ms),
                     in.wall_ms, in.ui_time, {}, false, in.live.entry(row.id)->conn, nullptr};
    in.live.engine->send(opc_engine::engine::StartRecording{run.conn, *in.folder, run.folder_name, row.id, units_of(row)});
    toast(in, fmt::format("Recording {}", run.display_name), "Every notification and every service call",
          icons::circle_dot);
    control.run = std::move(run);
    control.losing_data_shown = false;
}

// The run's status once the engine reported it, followed to its end also after the connection was
// deleted.
std::shared_ptr<RecordingStatus> status_of(const ControlInputs& in, RecordingRun& run) {
    if (run.status || !in.live.shared) return run.status;
    auto status = in.live.shared->recordings.status(run.conn);
    // A status of an earlier recording of the same connection is not this run's.
    if (status && status->name == run.folder_name && status->started_ms >= run.started_wall_ms) run.status = status;
    return run.status;
}

bool cannot_carry_on(const ControlInputs& in, const RecordingRun& run) {
    if (!in.live.engine || !in.live.entry(run.server)) return true;
    const auto state = engine_state(in.live, run.conn);
    return !state || *state == ConnState::Failed || *state == ConnState::Closed;
}

void tell_end(const ControlInputs& in, const RecordingStatus& status) {
    const auto dropped_values = status.dropped_values.load(), dropped_chunks = status.dropped_chunks.load();
    if (status.phase.load() == RecordingPhase::Failed)
        toast(in, "The recording failed", status.error().value_or(""), icons::alert_triangle, halvex::Tone::Warning);
    else if (dropped_values > 0 || dropped_chunks > 0)
        toast(in, "Recording saved with gaps",
              fmt::format("{} values and {} chunks did not fit in the writer's queue.", dropped_values, dropped_chunks),
              icons::alert_triangle, halvex::Tone::Warning);
    else
        toast(in, "Recording saved", "Values to CSV, service calls to .pcapng", icons::circle_dot, halvex::Tone::Good);
}

// Drops the run. One that ended without a stop asked for it (its size limit, a write error, an
// engine that did not take it) ends the wish as well, so it is not started again at once.
void end_run(RecordingControl& control, const ControlInputs& in) {
    const RecordingRun run = std::move(*control.run);
    control.run.reset();
    if (!run.stop_sent) refuse(control, in, run.server);
}

// Follows the running recording; true when it ended.
bool follow(RecordingControl& control, const ControlInputs& in) {
    RecordingRun& run = *control.run;
    const auto status = status_of(in, run);
    if (!status) {
        if (in.ui_time - run.started_ui <= start_grace_s) return false;
        toast(in, "The recording did not start", "The engine did not take it: the session may have ended.",
              icons::alert_triangle);
        end_run(control, in);
        return false;
    }
    run.progress = {status->values.load(), status->messages.load(),
                    status->dropped_values.load() + status->dropped_chunks.load()};
    const RecordingPhase phase = status->phase.load();
    if (phase == RecordingPhase::Saved || phase == RecordingPhase::Failed) {
        tell_end(in, *status);
        end_run(control, in);
        return true;
    }
    if (!run.stop_sent && cannot_carry_on(in, run)) {
        run.stop_sent = true;
        send_stop(in.live, run);
    }
    if (run.progress.lost > 0 && !control.losing_data_shown) {
        control.losing_data_shown = true;
        toast(in, "The recording is losing data", "The writer cannot keep up: what does not fit in its queue is dropped.",
              icons::alert_triangle);
    }
    return false;
}

}  // namespace

bool control_recording(RecordingControl& control, const ControlInputs& in) {
    if (!in.wanted) control.refused.reset();
    if (control.run) {
        if (in.wanted != control.run->server && !control.run->stop_sent) {
            control.run->stop_sent = true;
            send_stop(in.live, *control.run);
        }
        return follow(control, in);
    }
    if (!in.wanted || control.refused == in.wanted) return false;
    const live::ConnSnapshot* row = in.snapshot.connection(*in.wanted);
    if (row) start(control, in, *row);
    return false;
}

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
