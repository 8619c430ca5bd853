// The strip under the address-space panel's list that says how many nodes its search covers and
// widens it: "Search the server" starts a walk that browses the server's nodes into the cache, and
// while it runs the strip shows its progress and offers "Stop". The walk is the dispatcher's; the
// strip reads its progress from the snapshot and keeps no state.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <vector>

namespace opc_ui::address_space {

inline constexpr float search_bar_height = 30;

// What the strip shows for the row's walk and what its chip asks for.
struct SearchBarFace {
    std::string status;
    std::string chip;
    action::UiAction action;
};
SearchBarFace search_bar_face(const live::ConnSnapshot& row);

// Draws the strip over the full available width; a click on the chip appends its action.
void server_search_bar(tessel_ui::Ui& ui, const live::ConnSnapshot& row, std::vector<action::UiAction>& actions);

}  // namespace opc_ui::address_space
