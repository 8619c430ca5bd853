// What the browse panel keeps between frames: whether it shows, the connection it shows, its
// expanded nodes and filter, what moved in its tree last, and its last flattening.
#pragma once

#include <opc_ui/address_space/explorer_lookups.hpp>
#include <opc_ui/address_space/flatten.hpp>

#include <cstdint>
#include <string>

namespace opc_ui::address_space {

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

}  // namespace opc_ui::address_space
