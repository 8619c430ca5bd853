// The dialog that adds monitored items to one subscription: NodeIds typed one a line, with the
// sampling interval and queue size they all ask for. The lines are read when the user confirms;
// nodes the subscription monitors already are left out and counted in a toast.
#pragma once

#include <opc_ui/actions/ui_action.hpp>
#include <opc_ui/subscriptions/add_items_form.hpp>

#include <halvex/plugin_ctx.hpp>

#include <tessel_ui/context.hpp>

#include <vector>

namespace opc_ui::subscriptions {

// One frame; true while it stays open. A confirmation queues one AddItems and, when lines were left
// out as monitored already, a toast into `toasts`.
bool show_add_items(subscriptions::AddItemsForm& form, tessel_ui::Context& ctx, std::vector<UiAction>& actions,
                    std::vector<halvex::PluginRequest>& toasts);

}  // namespace opc_ui::subscriptions
