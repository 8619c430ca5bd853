// The Browse section of an OPC UA connection: the address space of its live session as a tree
// from the Objects folder, or, while the search field holds text, the browsed nodes that match it,
// with the server-search bar under the list. It never talks to the engine: it reads the snapshot
// and the plug-in's browse state, and what the user does becomes actions.
//
// What the browse panel keeps between frames: whether it shows, the connection it shows, its
// expanded nodes and filter, what moved in its tree last, and its last flattening.
//
// The server-search bar under the list says how many nodes the search covers and widens it:
// "Search the server" starts a walk that browses the server's nodes into the cache, and while it
// runs the bar shows its progress and offers "Stop". The walk is the dispatcher's; the bar reads
// its progress from the snapshot and keeps no state.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/address_space/flatten.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/state/views.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::address_space {

inline constexpr std::string_view no_connection_note = "Pick a server in the explorer to browse its address space.";
inline constexpr std::string_view no_session_note =
    "Browsing needs an active session. The tree appears when the connection is up.";
inline constexpr std::string_view no_engine_note =
    "This server is the fixture's: there is no session to browse. Run Halvex without its capture fixture to "
    "browse the OPC UA simulator.";
inline constexpr std::string_view search_hint = "Browse name, NodeId";

// What the panel draws from; all of it the plug-in's, borrowed for one call.
struct BrowseInputs {
    const live::Snapshot& snapshot;
    std::string_view conn;
    const BrowseTree& expanded;
    std::uint64_t tree_changes = 0;  // counts the expanded set's changes
    std::string_view search;         // the search field's text as stored
    bool show_properties = false;
    const state::ViewKey* active = nullptr;  // the active view; null for none
    bool has_engine = true;           // false: the rows are not backed by sessions
    TreeMemo& tree;
    const TreeToggle* last_toggle = nullptr;  // the expanded set's last change, when known
};

// The count line over the search results.
std::string hits_line(std::size_t matches);

// A muted paragraph 10 points below what is above it, indented 12 points, wrapped 24 short of the width.
void panel_note(tessel_ui::Ui& ui, std::string_view text);

// Draws the panel; what the user does goes to `actions`.
void address_space(tessel_ui::Ui& ui, const BrowseInputs& in, std::vector<action::UiAction>& actions);

struct BrowsePanel {
    address_space::BrowseTree tree;
    std::string conn;
    std::string filter;
    bool shown = false;
    std::uint64_t tree_changes = 0;  // counts the changes of `tree`
    address_space::TreeToggle last_toggle;  // the last of them
    bool session_seen = false;       // the shown connection's session was up at the last draw
};

struct BrowseState {
    BrowsePanel panel;
    address_space::TreeMemo rows;  // the panel's last flattening
};

// --- The server-search bar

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
