// The Publishing tab of the items workspace: how one subscription publishes right now (the key
// figures, callouts on an ended connection, a revised interval and an overflowing queue, the
// publish timeline of the session, the subscription inspector and the grid of its items). It
// copies what it needs from the engine's state under the read lock and draws from that copy; its
// one action, a new queue size, goes through the action queue.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/subscriptions/publishing/model.hpp>

#include <opc_engine/ids.hpp>

#include <tessel_ui/ui.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace opc_ui::subscriptions::publishing {

// The harness ids of the grid's area and of the timeline.
inline constexpr std::string_view grid_area_id = "publishing-grid-area";

// The model of `sub` on the connection, when the engine runs, has the connection live and knows
// the subscription; taken on the link's clocks.
std::optional<PublishingModel> pane_model(const live::LiveLink& link, const live::ConnSnapshot& conn, opc_engine::SubId sub);

// The focus row: the selected handle's row, else the first that overflowed lately, else the first.
std::optional<std::size_t> focus_row(const PublishingModel& model, std::optional<opc_engine::ItemHandle> selection);

// Draws the tab. `link` is null when the plug-in has no engine link. May queue one
// ModifyItemQueueSize and set the selection to a clicked row's handle.
void show(tessel_ui::Ui& ui, std::vector<UiAction>& queue, const live::LiveLink* link, const live::ConnSnapshot& conn,
          const items::SubscriptionRow& sub, std::optional<opc_engine::ItemHandle>& selection);

}  // namespace opc_ui::subscriptions::publishing
