// The dialog host's trust steps: the prompt opens by itself on a certificate the engine holds for
// the user's decision, once per (connection, certificate) in a run, and is drawn above the slot
// dialog.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/dialogs/trust.hpp>

namespace opc_ui {

void OpcPlugin::open_waiting_trust_prompt() {
    if (trust_dialog_) return;
    trust_dialog_ = dialogs::trust::next_prompt(live_, offered_reviews_);
}

void OpcPlugin::show_trust_prompt(tessel_ui::Context& ctx, std::vector<UiAction>& decided) {
    live::trust_api::TrustPrompt shown = std::move(*trust_dialog_);
    trust_dialog_.reset();
    if (dialogs::trust::show_trust_dialog(shown, ctx, {live_, app_requests_, decided})) trust_dialog_ = std::move(shown);
}

}  // namespace opc_ui
