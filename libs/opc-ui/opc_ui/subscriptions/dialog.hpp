// The dialog that creates a subscription on a connection or changes one: its name, publishing
// interval and sampling interval as text, read only when the user confirms. A valid form queues one
// create or change; the server's answer comes back through the engine, not through the dialog.
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/subscriptions/form.hpp>

#include <tessel_ui/context.hpp>

#include <string>
#include <vector>

namespace opc_ui::subscriptions {

// "New subscription on {connection}", or "Modify {name}" with the name as typed so far.
std::string subscription_title(const subscriptions::SubscriptionForm& form);

// One frame; true while it stays open. Enter in the Name field counts as the primary button.
bool show_subscription_form(subscriptions::SubscriptionForm& form, tessel_ui::Context& ctx, std::vector<UiAction>& actions);

}  // namespace opc_ui::subscriptions
