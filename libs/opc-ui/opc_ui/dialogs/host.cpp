#include <opc_ui/dialogs/host.hpp>

#include <opc_ui/alarms/acknowledge.hpp>
#include <opc_ui/subscriptions/dialog.hpp>
#include <opc_ui/trust/export_dialog.hpp>
#include <opc_ui/call/dialog.hpp>
#include <opc_ui/connection_dialog/show.hpp>
#include <opc_ui/connection_dialog/test_connection.hpp>
#include <opc_ui/dialogs/confirm.hpp>
#include <opc_ui/dialogs/go_to_dialog.hpp>
#include <opc_ui/dialogs/site_dialog.hpp>
#include <opc_ui/transfer/dialog.hpp>
#include <opc_ui/value_entry/write_dialog.hpp>
#include <opc_ui/plugin/opc_plugin.hpp>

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

// The plug-in's member that draws the open dialogs each frame.
void opc_ui::OpcPlugin::show_dialogs(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) {
    tessel_ui::Context& toolkit = ui.ctx();
    // One frame of the pending dialog taken out of its slot; true while it stays open.
    const auto show_slot = [&](plugin::PendingDialog& shown, std::vector<action::UiAction>& decided) {
        if (auto* connection = std::get_if<connection_dialog::NewConn>(&shown))
            return flows_.connection_dialog.show(ui, *this, *connection);
        if (auto* export_state = std::get_if<trust::CertExportState>(&shown)) return trust::save_as(ui, *this, *export_state);
        if (auto* transfer = std::get_if<plugin::ImportExportDialog>(&shown))
            return transfer::show(ui, *this, *transfer, frame_.requests);
        dialogs::DialogContext context{live_.store, frame_.requests};
        return dialogs::show_slot_dialog(shown, toolkit, decided, context);
    };
    flows_.trust.open_waiting();
    if (frame_.dialog) {
        plugin::PendingDialog shown = std::move(*frame_.dialog);
        frame_.dialog.reset();
        std::vector<action::UiAction> decided;
        const bool open = show_slot(shown, decided);
        // An action of this frame that opened another dialog keeps it.
        if (open && !frame_.dialog) frame_.dialog = std::move(shown);
        for (action::UiAction& a : decided) queue(std::move(a));
    }
    if (flows_.trust.prompt()) {
        std::vector<action::UiAction> decided;
        flows_.trust.show(toolkit, decided);
        for (action::UiAction& a : decided) queue(std::move(a));
    }
    // The write and the call dialog live in the operations, above the pending dialog: the call's on top.
    value_entry::write_dialog_step(flows_.operations.state(), snapshot(), toolkit);
    call::call_dialog_step(flows_.operations.state(), snapshot(), toolkit);
    // What the dialog decided is done in its own frame, before the application draws the next one.
    apply();
    flush_requests(ctx);
}
