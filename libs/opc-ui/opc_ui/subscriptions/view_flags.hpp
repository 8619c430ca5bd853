// The two flags the snapshot takes from the page the user looks at: which subscription's chart is
// shown (its item rows then keep value histories) and whether the simulator page is shown (the
// bench's signal table is read only then).
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/state/items_view.hpp>
#include <opc_ui/state/views.hpp>

namespace opc_ui::subscriptions {

// The pane an items page shows: its own choice, else the plug-in's default, else the items.
state::ItemsPane pane_of(const state::ItemsViews& items, const ViewKey::Items& key);

// Follows the active page; a change moves `ui_revision` and asks for a frame. True when it changed.
bool follow_active_view(live::LiveLink& live, const state::ViewsState& views, const state::ItemsViews& items);

}  // namespace opc_ui::subscriptions
