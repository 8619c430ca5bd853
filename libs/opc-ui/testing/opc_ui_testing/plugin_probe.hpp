// What tests reach inside the OPC UA plug-in that a user would reach only through many frames of the
// window: the connect, the action queue and its performing, the requests handed to the shell, the
// snapshot, the subscriptions and what the connection dialog's steps work on; the flows' state to
// look at (operations, history forms, watch lists, trust, subscriptions' pages), the pending dialog
// to fill in, the browse panel, the trace copies, the saved connections' writer and how the exit's
// secret wait ended. The application never includes this; it talks to the plug-in through the
// contract alone.
#pragma once

#include <opc_ui/plugin/plugin.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace opc_ui_test {

struct PluginProbe {
    // Connects a saved profile or the bench simulator ("uasim"); the error is the text shown under
    // "Could not connect". A connect under way, or waiting for its secret, is a success.
    static hvx_core::Status connect(opc_ui::plugin::OpcPlugin& plugin, std::string_view id) {
        return plugin.flows_.connections.connect(id);
    }
    // Appends to the action queue; nothing happens until `apply`.
    static void queue(opc_ui::plugin::OpcPlugin& plugin, opc_ui::action::UiAction action) {
        plugin.frame_.actions.push_back(std::move(action));
    }
    // Performs the queue as it stands; what the actions queue meanwhile waits for the next call.
    static void apply(opc_ui::plugin::OpcPlugin& plugin) { plugin.flows_.apply(plugin.frame_.actions); }
    // Hands the shell the tabs to open, the connections to reveal and the other requests, in that
    // order, and empties them.
    static void flush_requests(opc_ui::plugin::OpcPlugin& plugin, halvex::PluginCtx& ctx) {
        opc_ui::plugin::flush_requests(ctx, plugin.pages_, plugin.frame_);
    }
    // The live link: the engine, the saved connections, their secrets, the started connections, the bench.
    static opc_ui::live::LiveLink& live(opc_ui::plugin::OpcPlugin& plugin) { return plugin.live_; }
    static const opc_ui::live::LiveLink& live(const opc_ui::plugin::OpcPlugin& plugin) { return plugin.live_; }
    // The project tags' upkeep: the tags it last saw and when it ran.
    static const opc_ui::frame::TagsUpkeep& tags_upkeep(const opc_ui::plugin::OpcPlugin& plugin) { return plugin.tags_upkeep_; }
    // The view focus last handed to the engine.
    static const std::optional<opc_ui::frame::ViewFocus>& last_focus(const opc_ui::plugin::OpcPlugin& plugin) {
        return plugin.last_focus_;
    }
    // What the dialogs start their slow steps with.
    static opc_ui::dialogs::DialogTools dialog_tools(const opc_ui::plugin::OpcPlugin& plugin) {
        return plugin.window_.dialog_tools(plugin.options_.env, plugin.options_.spawn);
    }
    // What the views draw from: the last snapshot.
    static const opc_ui::live::Snapshot& snapshot(const opc_ui::plugin::OpcPlugin& plugin) { return plugin.snapshot_.snapshot; }
    // The subscriptions, their items pages' state, the publishing pause and the alarm actions.
    static opc_ui::subscriptions::Flow& subscriptions(opc_ui::plugin::OpcPlugin& plugin) { return plugin.flows_.subscriptions; }
    // What the connection dialog's steps work on, for tests that drive them one by one.
    static const opc_ui::connection_dialog::FlowParts& connection_dialog(const opc_ui::plugin::OpcPlugin& plugin) {
        return plugin.flows_.connection_dialog.parts();
    }
    // Drops a connect that waits for its secret and asks the engine to close the session; the live
    // entry stays and follows the engine.
    static void disconnect(opc_ui::plugin::OpcPlugin& plugin, std::string_view id) { plugin.flows_.connections.disconnect(id); }
    // The running bench's user name (its password stays with the plug-in); empty before it runs.
    static std::string_view bench_user_name(const opc_ui::plugin::OpcPlugin& plugin) {
        return plugin.bench_.user_name();
    }
    // What the views ask to write, call or look up, and what came back.
    static opc_ui::operations::OperationState& operations(opc_ui::plugin::OpcPlugin& plugin) { return plugin.flows_.operations.state(); }
    static const opc_ui::operations::OperationState& operations(const opc_ui::plugin::OpcPlugin& plugin) {
        return plugin.flows_.operations.state();
    }
    // The history pages' forms and what their reads and exports left.
    static opc_ui::history::HistoryStore& history(opc_ui::plugin::OpcPlugin& plugin) { return plugin.flows_.history.store(); }
    // The views' kept state: the view list, the explorer's rows, the notation, the trace copies, ...
    static const opc_ui::plugin::PageState& pages(const opc_ui::plugin::OpcPlugin& plugin) { return plugin.pages_; }
    // The watch lists: the recent ones, how each resolved, and the flow that opens and saves them.
    static opc_ui::watch_list::Flow& watch_lists(opc_ui::plugin::OpcPlugin& plugin) { return plugin.flows_.watch_lists; }
    static const opc_ui::watch_list::Flow& watch_lists(const opc_ui::plugin::OpcPlugin& plugin) { return plugin.flows_.watch_lists; }
    static const std::optional<opc_ui::dialogs::PendingDialog>& dialog(const opc_ui::plugin::OpcPlugin& plugin) {
        return plugin.frame_.dialog;
    }
    // The same for tests that fill in a dialog's fields where no section draws them.
    static std::optional<opc_ui::dialogs::PendingDialog>& dialog_slot(opc_ui::plugin::OpcPlugin& plugin) { return plugin.frame_.dialog; }
    // The trust dialog, the certificates offered in this run and the PKI folder's rows.
    static const opc_ui::trust::Flow& trust(const opc_ui::plugin::OpcPlugin& plugin) { return plugin.flows_.trust; }
    // The browse panel: whether it shows, the connection it shows, its expanded nodes and filter.
    static const opc_ui::address_space::BrowsePanel& browse_panel(const opc_ui::plugin::OpcPlugin& plugin) {
        return plugin.flows_.view_actions.browse_panel();
    }
    static bool variable_properties(const opc_ui::plugin::OpcPlugin& plugin) { return plugin.flows_.view_actions.variable_properties(); }
    // What the trace tabs draw from: the engine and the copies of its traffic logs.
    static opc_ui::trace::TracePage trace_page(opc_ui::plugin::OpcPlugin& plugin) { return {&plugin.live_, &plugin.pages_.traces}; }
    // What writes the saved connections, for tests that wait for it.
    static const opc_ui::store::Writer& workspace_writer(const opc_ui::plugin::OpcPlugin& plugin) { return plugin.workspace_writer_; }
    // How the exit's wait for the secret worker ended; none before the exit.
    static std::optional<opc_ui::secrets::FlushEnd> secret_flush(const opc_ui::plugin::OpcPlugin& plugin) { return plugin.secret_flush_; }
};

}  // namespace opc_ui_test
