// The subscriptions' part of each frame: the snapshot follows the page shown (chart, simulator),
// the publishing pause goes out, answered reads and settled interval changes are told, and the
// values read reach their items pages.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/notice.hpp>
#include <opc_ui/state/items_view.hpp>
#include <opc_ui/state/views.hpp>
#include <opc_ui/subscriptions/state.hpp>

#include <vector>

namespace opc_ui::subscriptions {

// `now` is the UI clock in seconds (the change highlights' clock). Only the page flags are followed
// without an engine's shared state.
void subscriptions_frame(live::LiveLink& live, SubsState& subs, const state::ViewsState& views, state::ItemsViews& items,
                         std::vector<live::ToastNotice>& notices, double now);

}  // namespace opc_ui::subscriptions
