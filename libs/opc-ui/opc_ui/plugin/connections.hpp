// The plug-in's connections: connecting a saved profile or the bench simulator, dropping a
// session, the actions on saved connections (dialog, duplicate, delete, reveal, the export
// dialogs) and the connects that waited for a secret. It owns no state of its own: the live link,
// the views and the flows it hands work to belong to the plug-in and are handed in by reference.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/dialogs/window_link.hpp>
#include <opc_ui/frame/snapshot_refresh.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/start_state.hpp>
#include <opc_ui/operations/flow.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/trace/tab.hpp>
#include <opc_ui/trust/flow.hpp>

#include <opc_engine/engine/shared.hpp>
#include <opc_engine/sim/bench_thread.hpp>

#include <halvex/plugin_ctx.hpp>

#include <hvx_core/result.hpp>
#include <hvx_core/session_bus.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::plugin {

// What the connections read and change of the plug-in's.
struct ConnectionsParts {
    live::LiveLink& live;
    frame::SnapshotState& snapshot;  // refreshed before a reveal
    // The running bench's setup, its login among it; set when its start-up report arrives.
    std::shared_ptr<const opc_engine::sim::SimSetup>& bench_setup;
    const bool& bench_security;  // the bench connection is encrypted (plugin::Bench)
    state::ViewsState& views;
    live::ExplorerState& explorer;
    trace::TraceStates& traces;
    std::vector<halvex::PluginRequest>& app_requests;
    std::vector<action::UiAction>& actions;  // the plug-in's queue, for what waits for the next call
    std::optional<dialogs::PendingDialog>& dialog;
    operations::Flow& operations;
    trust::Flow& trust;
    connection_dialog::Flow& connection_dialog;
    const hvx_core::EnvLookup& env;
    const dialogs::Wake& wake;
    // The site actions, performed by the sites.
    std::function<void(action::UiAction& action)> site_action;
};

class Connections {
public:
    explicit Connections(ConnectionsParts parts) : parts_(std::move(parts)) {}
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    // Connects a saved profile or the bench simulator ("uasim"); the error is the text shown under
    // "Could not connect". A connect under way, or waiting for its secret, is a success.
    hvx_core::Status connect(std::string_view id);
    // Drops a connect that waits for its secret and asks the engine to close the session; the live
    // entry stays and follows the engine.
    void disconnect(std::string_view id);
    // A connection action (plugin/connection_actions.cpp); site actions go on to the sites.
    void act(action::UiAction& action);
    // The bench's start-up report first, then the connects whose secret arrived.
    void take_engine_reports();
    // Whether `connection` is the bench simulator or a saved connection.
    bool lists(std::string_view connection) const;
    // The engine's state of a listed connection; none without an engine or a session record.
    std::optional<opc_engine::engine::shared::ConnState> engine_state(std::string_view id) const;

private:
    void delete_connection(const std::string& id);

    ConnectionsParts parts_;
};

}  // namespace opc_ui::plugin
