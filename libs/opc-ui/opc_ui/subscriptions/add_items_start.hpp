// The first state of the add-items dialog of one subscription, from the snapshot's rows and the
// live entry's record of the subscription.
#pragma once

#include <opc_ui/live/live_link.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/subscriptions/add_items_form.hpp>

#include <opc_engine/ids.hpp>

#include <optional>
#include <string_view>

namespace opc_ui::subscriptions {

// None when the connection row or its subscription is missing. `node`, when given, is the nodes
// text's first line.
std::optional<AddItemsForm> add_items_form(const live::Snapshot& snapshot, const live::LiveLink& live,
                                           std::string_view id, opc_engine::SubId sub,
                                           std::optional<std::string_view> node);

}  // namespace opc_ui::subscriptions
