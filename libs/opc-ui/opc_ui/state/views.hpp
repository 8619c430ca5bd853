// The open pages of the OPC UA side, one per OPC UA tab of the shell, and the page shown. Every
// action that opens a page (explorer, menus, dialogs, palette, watch lists) goes through
// `open_view`, which also notes the key twice: once for the shell, which must open or focus the
// tab, and once for the frame's view-list upkeep, which must list a page opened this frame before
// the shell reports its tab.
#pragma once

#include <opc_ui/state/view_key.hpp>

#include <cstddef>
#include <vector>

namespace opc_ui::state {

struct ViewsState {
    // No two equal keys. Rebuilt every frame from the shell's tabs (view_list.hpp).
    std::vector<ViewKey> views;
    // The page shown; equal to views.size() when the active tab is not an OPC UA page.
    std::size_t active_view = 0;
    // Opened since the requests were last handed to the shell; the taker empties it.
    std::vector<ViewKey> tab_requests;
    // Opened since the last view-list upkeep; the upkeep empties it.
    std::vector<ViewKey> opened_views;
    // The OPC UA tabs the shell asked about since the last upkeep, in the shell's order.
    std::vector<ViewKey> tab_views;
};

// Asks for the page's tab and selects the page: an equal open key is selected where it stands (the
// list keeps its order), any other is appended and selected. Asking again for an open page still
// asks the shell to focus its tab.
void open_view(ViewsState& state, ViewKey key);

// The page shown, or null when the active tab is not an OPC UA page.
const ViewKey* active_key(const ViewsState& state);

}  // namespace opc_ui::state
