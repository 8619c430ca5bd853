// The page of the bench simulator's "sim" view: where the bench server serves and with which
// logins, its seven fault switches (so a client can be tried against them), the restarts a switch
// causes, and its simulated variables. It only reads the snapshot; every switch becomes an action.
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <tessel_ui/ui.hpp>

#include <string_view>
#include <vector>

namespace opc_ui::simulator {

struct BenchPanelContext {
    const live::Snapshot* snapshot = nullptr;  // never null
    std::vector<UiAction>* queue = nullptr;    // never null
    // The bench login's user name. Its password is never handed to the view: "Copy password" asks
    // the plug-in to put it on the clipboard.
    std::string_view user_name;
};

// Draws the panel for the bench connection `conn_id`; draws nothing while the snapshot has no
// bench record.
void simulator_panel(tessel_ui::Ui& ui, const BenchPanelContext& page, std::string_view conn_id);

}  // namespace opc_ui::simulator
