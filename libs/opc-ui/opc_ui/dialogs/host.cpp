#include <opc_ui/dialogs/host.hpp>

#include <opc_ui/alarms/condition_method.hpp>
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/dialogs/confirm.hpp>
#include <opc_ui/dialogs/go_to_dialog.hpp>
#include <opc_ui/dialogs/site_dialog.hpp>
#include <opc_ui/subscriptions/dialog.hpp>

#include <hvx_core/overloaded.hpp>

namespace opc_ui::dialogs {

bool show_slot_dialog(plugin::PendingDialog& dialog, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions) {
    return std::visit(hvx_core::overloaded{
                          [&](plugin::Confirmation& d) { return show_confirm_prompt(d, ctx, actions); },
                          [&](plugin::AlarmConfirmation& d) { return alarms::show_condition_prompt(d, ctx, actions); },
                          [&](subscriptions::SubscriptionForm& d) { return show_subscription_form(d, ctx, actions); },
                          [&](plugin::GoToDialog& d) { return show_go_to_node(d, ctx, actions); },
                          [](auto&) { return true; },
                      },
                      dialog);
}

bool show_slot_dialog(plugin::PendingDialog& dialog, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions,
                      DialogContext& context) {
    return std::visit(hvx_core::overloaded{
                          [&](plugin::SiteDialog& d) { return show_site_prompt(d, ctx, context.store, context.toasts); },
                          [&](subscriptions::AddItemsForm& d) { return show_add_items(d, ctx, actions, context.toasts); },
                          [&](auto&) { return show_slot_dialog(dialog, ctx, actions); },
                      },
                      dialog);
}

}  // namespace opc_ui::dialogs
