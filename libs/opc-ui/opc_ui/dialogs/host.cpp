/*
 * Picks the drawing function that matches the kind of the pending dialog and passes back whether
 * it stays open. The overload with a context handles the dialogs that need the store or the toasts
 * and hands the rest to the simpler overload. The confirmation prompt is drawn here as well and
 * queues its stored action when confirmed.
 */
#include <opc_ui/dialogs/host.hpp>

#include <opc_ui/alarms/condition_method.hpp>
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/dialogs/form_dialogs.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/subscriptions/dialog.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>

namespace opc_ui::dialogs {

// The `auto&` case takes each kind without a lambda of its own, so a kind newly added to the
// variant compiles without notice and simply stays open, drawing nothing. The exact matches are
// preferred over it.
bool show_slot_dialog(dialogs::PendingDialog& dialog, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions) {
    return std::visit(hvx_core::overloaded{
                          [&](dialogs::Confirmation& d) { return show_confirm_prompt(d, ctx, actions); },
                          [&](dialogs::AlarmConfirmation& d) { return alarms::show_condition_prompt(d, ctx, actions); },
                          [&](subscriptions::SubscriptionForm& d) { return show_subscription_form(d, ctx, actions); },
                          [&](dialogs::GoToDialog& d) { return show_go_to_node(d, ctx, actions); },
                          [](auto&) { return true; },
                      },
                      dialog);
}

// The fallback passes the whole variant, not the visited alternative, to the three-argument
// overload, which visits it again. A dialog that needs the context must therefore be listed here;
// through the other overload it would remain pending undrawn.
bool show_slot_dialog(dialogs::PendingDialog& dialog, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions,
                      DialogContext& context) {
    return std::visit(hvx_core::overloaded{
                          [&](dialogs::SiteDialog& d) { return show_site_prompt(d, ctx, context.store, context.toasts); },
                          [&](subscriptions::AddItemsForm& d) { return show_add_items(d, ctx, actions, context.toasts); },
                          [&](auto&) { return show_slot_dialog(dialog, ctx, actions); },
                      },
                      dialog);
}

bool show_confirm_prompt(dialogs::Confirmation& prompt, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions) {
    namespace widgets = tessel_ui::widgets;
    ui::DialogShell shell = ui::dialog_shell("confirm", prompt.title, tessel_ui::icons::alert_triangle);
    shell.icon_colour = ctx.colours().bad;
    bool confirmed = false;
    bool cancelled = false;
    const bool dismissed = ui::show_shell(
        ctx, shell,
        [&](tessel_ui::Ui& body) {
            const tessel_ui::theme::Colours& c = body.colours();
            ui::text_value(body, tessel_ui::TextJob::simple(prompt.body, tessel_ui::FontId::proportional(13), c.text_secondary,
                                                            body.available_width()));
        },
        [&](tessel_ui::Ui& footer) {
            confirmed = widgets::button(footer, {.label = prompt.button, .kind = widgets::ButtonKind::Danger}).clicked_or_activated();
            cancelled = widgets::button(footer, {.label = "Cancel"}).clicked_or_activated();
        });
    // Tested on its own, so a confirmation counts even if the same frame also reports a dismissal.
    if (confirmed) actions.push_back(prompt.on_confirm);
    const bool open = !confirmed && !cancelled && !dismissed;
    // The shell is forgotten only on closing; while the prompt is open, its state has to carry
    // over to the next frame.
    if (!open) ui::forget_shell(ctx, shell);
    return open;
}

}  // namespace opc_ui::dialogs
