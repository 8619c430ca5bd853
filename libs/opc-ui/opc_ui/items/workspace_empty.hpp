// What the items workspace shows instead of a subscription: the wait for CreateSubscription, a
// subscription without items with the two ways to give it some, and the tabs drawn elsewhere.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/items/view_state.hpp>

#include <tessel_ui/ui.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::items {

// "CreateSubscription is on its way to the server." under the view's title.
void subscription_pending(tessel_ui::Ui& ui, std::string_view title);

// "{name} has no items yet" with the chips "Add items…" and "Open watch list…".
void subscription_without_items(tessel_ui::Ui& ui, const SubscriptionRow& sub, const std::string& conn,
                                std::vector<UiAction>& queue);

}  // namespace opc_ui::items
