/*
 * Turns the recording target handed in by the application into engine commands, and the engine's
 * published state into toasts and list scans. `connection_` remembers what was last asked for, so
 * repeated calls with the same target queue nothing.
 */
#include <mb_ui/recordings/flow.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>

namespace mb_ui::recordings {

using mb_engine::engine::Command;

Flow::Flow(FlowParts parts, std::function<bool(std::function<void()> body)> spawn_scan)
    : parts_(std::move(parts)), scan_(std::move(spawn_scan)) {}

void Flow::follow(const std::string* requested) {
    const auto& saved = parts_.store.connections;
    const bool known = requested && std::ranges::any_of(saved, [&](const auto& c) { return c.id == *requested; });
    const std::string* target = known ? requested : nullptr;
    if (target && connection_ == *target) return;
    if (!target && !connection_) return;
    if (connection_) {
        // The stop is queued before any new start, so switching connections ends the old recording
        // first. The list is marked stale because that recording's files have changed.
        parts_.commands.push_back(Command{Command::StopRecording{}});
        scan_.mark_stale();
        connection_.reset();
    }
    if (target) {
        // The connection is asked for before the start command is queued.
        parts_.connect(*target);
        parts_.commands.push_back(Command{Command::StartRecording{*target, parts_.store.recordings_dir}});
        connection_ = *target;
    }
}

void Flow::follow_note(halvex::PluginCtx& ctx) {
    // Compared under the read lock: most frames find the count they saw last and copy nothing.
    struct Failure {
        std::string connection;
        std::string note;
    };
    std::optional<Failure> failure;
    parts_.read_state([&](const mb_engine::shared::EngineState& s) {
        if (s.recording_notes == notes_seen_) return;
        // The count is noted even when no text comes with it, so the same failure is not looked at
        // again.
        notes_seen_ = s.recording_notes;
        if (s.recording_note) failure = Failure{s.recording_note_connection, *s.recording_note};
    });
    // The requests to the shell are made after the read lock is released.
    if (!failure) return;
    ctx.request(halvex::request::ShowToast{"Modbus recording failed", failure->note,
                                           std::string(tessel_ui::icons::alert_triangle), halvex::Tone::Warning});
    // The engine records nothing now: the shell's recording and its timer stop with it.
    if (connection_ == failure->connection) ctx.request(halvex::request::ToggleRecording{failure->connection});
}

void Flow::follow_scan() {
    bool recording_active = false;
    parts_.read_state([&](const mb_engine::shared::EngineState& s) { recording_active = s.recording.has_value(); });
    // Passed as a function, so the ids are copied only if the scan calls it.
    const auto ids = [this] {
        std::vector<std::string> out;
        out.reserve(parts_.store.connections.size());
        for (const auto& c : parts_.store.connections) out.push_back(c.id);
        return out;
    };
    scan_.follow(recording_active, parts_.store.recordings_dir, ids, hvx_core::repaint_waker(parts_.repaint));
}

}  // namespace mb_ui::recordings
