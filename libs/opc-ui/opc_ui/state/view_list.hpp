// The list of open OPC UA pages follows the shell's tabs, once per frame before anything reads it:
// the tabs the shell asked about during the previous frame, in its order, then the pages opened
// since (their tabs may not exist yet), then the page of the active tab. A page whose tab was closed
// is gone in the next frame unless it was opened again in between.
#pragma once

#include <opc_ui/state/views.hpp>

#include <halvex/tab_key.hpp>

#include <optional>

namespace opc_ui::state {

// The per-tab hook: remembers the tab's page when the key names one of ours (parsed by the caller
// with proto::parse_own_view_key).
void note_tab_view(ViewsState& state, ViewKey key);

// Rebuilds `views` from the noted tabs (equal neighbours kept once) and the opened pages, and
// selects `active`, the page of the active tab (none: the active tab is not an OPC UA page, and
// `active_view` becomes the number of pages). Empties `tab_views` and `opened_views`.
void update_view_list(ViewsState& state, const std::optional<ViewKey>& active);

}  // namespace opc_ui::state
