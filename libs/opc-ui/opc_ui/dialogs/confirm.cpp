/*
 * Asks one question before an action runs: each frame draws the shell, collects the button presses
 * into local flags and, once both callbacks have run, queues the stored action or closes.
 */
#include <opc_ui/dialogs/confirm.hpp>

#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>

namespace opc_ui::dialogs {

bool show_confirm_prompt(plugin::Confirmation& prompt, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions) {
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
    // A press of the danger button counts even if the dialog is dismissed in the same frame,
    // because neither dismissed nor cancelled is consulted here.
    if (confirmed) actions.push_back(prompt.on_confirm);
    const bool open = !confirmed && !cancelled && !dismissed;
    // Runs in the frame that answers false, whichever way the dialog ended.
    if (!open) ui::forget_shell(ctx, shell);
    return open;
}

}  // namespace opc_ui::dialogs
