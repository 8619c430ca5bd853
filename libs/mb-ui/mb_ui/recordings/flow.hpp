// The recordings flow: it keeps the engine's recording on the connection the application records
// (StartRecording and StopRecording), tells a recording the engine could not start or had to end on
// a write error in a toast and turns the shell's recording of it off, and keeps the recordings list
// scanned. It owns the scan, the connection it records and the count of failures it has told; the
// rest belongs to the plug-in and is handed in by reference.
#pragma once

#include <mb_ui/store/connection_store.hpp>
#include <mb_ui/recordings/scan.hpp>

#include <mb_engine/engine.hpp>
#include <mb_engine/shared.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/repaint.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::recordings {

// What the flow reads and changes of the plug-in's.
struct FlowParts {
    std::vector<mb_engine::engine::Command>& commands;  // the plug-in's queue, sent after drawing
    const store::ConnectionStore& store;                       // the saved connections and the recordings folder
    const std::shared_ptr<hvx_core::RepaintCell>& repaint;
    // Runs a look at the engine's shared state under its read lock.
    std::function<void(const std::function<void(const mb_engine::shared::EngineState&)>&)> read_state;
    // Connects a saved connection that is idle, before its recording starts.
    std::function<void(const std::string& connection)> connect;
};

class Flow {
public:
    Flow(FlowParts parts, std::function<bool(std::function<void()> body)> spawn_scan);
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;

    // Starts or stops the engine's recording so that it follows the application's target; a target
    // that is no saved Modbus connection records nothing.
    void follow(const std::string* target);
    // Shows a warning toast once for each recording failure the engine publishes. A failure of the
    // recording the shell wants turns the shell's recording off with it.
    void follow_note(halvex::PluginCtx& ctx);
    // Starts a scan when the list was never scanned or is stale, and takes its result.
    void follow_scan();
    // Has the list read again on the next frame (a recording was written or removed).
    void mark_stale() { scan_.mark_stale(); }
    // Has the list read again now.
    void request_scan() { scan_.request(); }

    // The list as the last scan left it, and whether a scan runs or is due.
    const RecordingsScan& scan() const { return scan_; }
    // The connection the engine records now, as `follow` last set it.
    const std::optional<std::string>& connection() const { return connection_; }

private:
    FlowParts parts_;
    RecordingsScan scan_;
    std::optional<std::string> connection_;  // the connection the engine records
    std::uint64_t notes_seen_ = 0;           // the engine's count of recording failures, as told
};

}  // namespace mb_ui::recordings
