// What tests reach inside the OPC UA plug-in that a user would reach only through many frames of the
// window: the flows' state to look at (operations, history forms, watch lists, trust, subscriptions'
// pages), the pending dialog to fill in, the browse panel, the trace copies, the saved connections'
// writer and how the exit's secret wait ended. The application never includes this; it talks to the
// plug-in through the contract alone.
#pragma once

#include <opc_ui/plugin/opc_plugin.hpp>

#include <optional>
#include <string_view>

namespace opc_ui_test {

struct PluginProbe {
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
    static const std::optional<opc_ui::plugin::PendingDialog>& dialog(const opc_ui::plugin::OpcPlugin& plugin) {
        return plugin.frame_.dialog;
    }
    // The same for tests that fill in a dialog's fields where no section draws them.
    static std::optional<opc_ui::plugin::PendingDialog>& dialog_slot(opc_ui::plugin::OpcPlugin& plugin) { return plugin.frame_.dialog; }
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
