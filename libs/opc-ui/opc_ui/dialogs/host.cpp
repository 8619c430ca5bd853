#include <opc_ui/dialogs/host.hpp>

#include <opc_ui/dialogs/acknowledge.hpp>
#include <opc_ui/dialogs/confirm.hpp>
#include <opc_ui/plugin/opc_plugin.hpp>

#include <hvx_core/overloaded.hpp>

namespace opc_ui {

namespace dialogs {

bool show_slot_dialog(plugin::PendingDialog& dialog, tessel_ui::Context& ctx, std::vector<UiAction>& actions) {
    return std::visit(hvx_core::overloaded{
                          [&](plugin::Confirmation& d) { return show_confirm_prompt(d, ctx, actions); },
                          [&](plugin::AlarmConfirmation& d) { return show_condition_prompt(d, ctx, actions); },
                          [](auto&) { return true; },
                      },
                      dialog);
}

}  // namespace dialogs

void OpcPlugin::show_open_dialogs(tessel_ui::Context& ctx) {
    open_waiting_trust_prompt();
    if (dialog_) {
        plugin::PendingDialog shown = std::move(*dialog_);
        dialog_.reset();
        std::vector<UiAction> decided;
        const bool open = dialogs::show_slot_dialog(shown, ctx, decided);
        if (open) dialog_ = std::move(shown);
        for (UiAction& a : decided) queue(std::move(a));
    }
    if (trust_dialog_) {
        std::vector<UiAction> decided;
        show_trust_prompt(ctx, decided);
        for (UiAction& a : decided) queue(std::move(a));
    }
    // What the dialog decided is done in its own frame, before the application draws the next one.
    apply();
}

void OpcPlugin::show_dialogs(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) {
    show_open_dialogs(ui.ctx());
    flush_requests(ctx);
}

}  // namespace opc_ui
