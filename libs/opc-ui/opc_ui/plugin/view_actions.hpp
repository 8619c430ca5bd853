// The actions on views and the explorer: opening and closing pages, expanding explorer nodes, the
// browse panel and its tree, the server search, the go-to dialog, the properties switch, the
// NodeId notation and a node proposed as a project tag. They own the browse panel's state and the
// properties switch; the rest they work on belongs to the plug-in and is handed in by reference.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/address_space/address_space.hpp>
#include <opc_ui/dialogs/pending_dialog.hpp>
#include <opc_ui/history/flow.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/live/start_state.hpp>
#include <opc_ui/operations/flow.hpp>
#include <opc_ui/proto/queries.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/watch_list/flow.hpp>

#include <halvex/plugin_ctx.hpp>

#include <optional>
#include <string>
#include <vector>

namespace opc_ui::plugin {

// What the view actions read and change of the plug-in's.
struct ViewActionsParts {
    live::LiveLink& live;
    const live::Snapshot& snapshot;
    state::ViewsState& views;
    live::ExplorerState& explorer;
    proto::Notation& notation;
    std::vector<std::string>& reveal_requests;  // connections the shell's explorer is to show
    std::vector<halvex::PluginRequest>& app_requests;
    std::optional<dialogs::PendingDialog>& dialog;
    watch_list::Flow& watch_lists;
    operations::Flow& operations;
    history::Flow& history;
};

class ViewActions {
public:
    explicit ViewActions(ViewActionsParts parts) : parts_(std::move(parts)) {}
    ViewActions(const ViewActions&) = delete;
    ViewActions& operator=(const ViewActions&) = delete;

    // A view action (actions/view_actions.cpp). Opening a page also reveals its connection, here
    // and in the shell's explorer.
    void act(action::UiAction& action);
    address_space::BrowseState& browse() { return browse_; }
    const address_space::BrowsePanel& browse_panel() const { return browse_.panel; }
    // The Browse section's switch.
    bool variable_properties() const { return show_variable_properties_; }

private:
    ViewActionsParts parts_;
    address_space::BrowseState browse_;
    bool show_variable_properties_ = false;
};

}  // namespace opc_ui::plugin
