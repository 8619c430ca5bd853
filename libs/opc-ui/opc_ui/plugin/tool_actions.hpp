// The tools' actions: recording a server, the clipboard, pasted chunks and the bench's faults.
// Recording is the application's state (one connection of any protocol at a time): the tools keep
// its latest wish and the control that makes the engine follow it. The rest they work on belongs
// to the plug-in and is handed in by reference.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/recordings/control.hpp>
#include <opc_ui/state/views.hpp>

#include <opc_core/codec/paste.hpp>
#include <opc_engine/sim/bench_thread.hpp>

#include <halvex/plugin_ctx.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::plugin {

// What the tools read and change of the plug-in's.
struct ToolsParts {
    live::LiveLink& live;
    const live::Snapshot& snapshot;
    const state::ViewsState& views;
    opc_core::codec::paste::PasteState& decoder;  // the decoder page's pasted chunks
    const std::shared_ptr<const opc_engine::sim::SimSetup>& bench_setup;  // the running bench's login among it
    std::vector<halvex::PluginRequest>& app_requests;
};

class ToolActions {
public:
    explicit ToolActions(ToolsParts parts) : parts_(std::move(parts)) {}
    ToolActions(const ToolActions&) = delete;
    ToolActions& operator=(const ToolActions&) = delete;

    // A tool action (actions/tool_actions.cpp).
    void act(action::UiAction& action);
    // The application's recording of this tick, of any protocol; none when nothing records.
    void follow_recording(const std::string* now);
    const std::optional<std::string>& recording() const { return recording_; }
    // What the engine records for the application's wish; the recordings' frame step moves it.
    recordings::RecordingControl& recording_control() { return control_; }

private:
    // Asks the application to start or stop recording `given`, or without one the recording
    // server, the shown connected page's or the first connected one; refuses a second recording.
    void record(std::optional<std::string> given);

    ToolsParts parts_;
    std::optional<std::string> recording_;
    recordings::RecordingControl control_;
};

}  // namespace opc_ui::plugin
