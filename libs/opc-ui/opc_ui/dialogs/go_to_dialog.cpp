/*
 * Runs the go-to dialog: it draws the fields, turns the typed text and the chosen server into a
 * page to open, and queues that as an action. Everything that lasts between frames is in the
 * dialog state, including the error, which editing the text or picking a server clears. Submitting
 * happens after drawing, so a new error shows up in the next frame's hint.
 */
#include <opc_ui/dialogs/go_to_dialog.hpp>

#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/go_to_server.hpp>
#include <opc_ui/dialogs/widgets.hpp>
#include <opc_ui/history/request_builder.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/width.hpp>

#include <fmt/format.h>

namespace opc_ui::dialogs {

namespace {

using tessel_ui::Ui;

constexpr std::string_view no_server = "No OPC UA server is connected: connect one first.";

// Used for both the chooser rows and the hint, so a server without a name appears under its id in
// both.
std::string_view choice_label(const address_space::ConnectedChoice& choice) {
    return choice.name.empty() ? choice.id : choice.name;
}

void label(Ui& body, std::string_view text) {
    ui::line_text(body, text, tessel_ui::theme::medium(12), body.colours().text);
    body.add_space(6 - body.spacing().y);
}

// The labels keep the order of `choices`, because `selected` indexes both lists. Any pick clears
// the error, even one of the same row.
void server_chooser(Ui& body, plugin::GoToDialog& dialog) {
    std::vector<std::string> labels;
    for (const address_space::ConnectedChoice& choice : dialog.choices) labels.emplace_back(choice_label(choice));
    label(body, "Server");
    if (ui::server_chooser(body, labels, dialog.selected)) dialog.error.reset();
}

// An error takes precedence over the advice. The bounds test guards the lookup below and also
// sends an empty list of choices to the last branch.
void go_to_hint(Ui& body, const plugin::GoToDialog& dialog) {
    const tessel_ui::theme::Colours& c = body.colours();
    if (dialog.error) {
        ui::hint(body, tessel_ui::icons::alert_circle, *dialog.error, c.bad);
    } else if (dialog.selected < dialog.choices.size()) {
        const address_space::ConnectedChoice& chosen = dialog.choices[dialog.selected];
        ui::hint(body, tessel_ui::icons::info,
                 fmt::format("Read on **{}**. Write it as `ns=2;s=Tag`, `i=2258` or `nsu=urn:example:plant;s=Tag`.",
                             choice_label(chosen)));
    } else {
        ui::hint(body, tessel_ui::icons::plug_zap_2, no_server, c.warn);
    }
}

// The fields; true when Enter left the NodeId field.
bool go_to_body(Ui& body, plugin::GoToDialog& dialog) {
    if (dialog.choices.size() >= 2) server_chooser(body, dialog);
    label(body, "NodeId");
    // `first_frame` serves as the focus request, so the field itself clears it once it has the
    // keyboard.
    const tessel_ui::Response field = ui::form_field(body, "go-to-node-id", dialog.node, "ns=2;s=Intake.P101.Speed",
                                                     tessel_ui::widgets::all_width, dialog.first_frame);
    // Done before the hint is drawn, so the old error disappears in the same frame as the edit.
    if (field.changed) dialog.error.reset();
    const bool entered = ui::enter_left(body.ctx(), field, dialog.node_focused);
    go_to_hint(body, dialog);
    return entered;
}

}  // namespace

std::expected<action::OpenView, std::string> go_to_view(const plugin::GoToDialog& dialog) {
    // Covers the empty list too: `selected` 0 is not below a size of 0.
    if (dialog.selected >= dialog.choices.size()) return std::unexpected(std::string(no_server));
    const address_space::ConnectedChoice& chosen = dialog.choices[dialog.selected];
    // A server without a namespace table is passed on as an empty span instead of being
    // dereferenced.
    const std::span<const std::string> namespaces =
        chosen.namespaces ? std::span<const std::string>(*chosen.namespaces) : std::span<const std::string>();
    auto node = history::node_entry(dialog.node, namespaces);
    if (!node) return std::unexpected(std::move(node.error()));
    // The page key is built from the parsed node, not the typed text: with `urn:example:plant` at
    // index 2, `nsu=urn:example:plant;s=Tag` and `ns=2;s=Tag` name the same page.
    return action::OpenView{state::ViewKey(state::ViewKey::Node{chosen.id, opc_core::nodeid::text::node_id_text(*node)})};
}

bool show_go_to_node(plugin::GoToDialog& dialog, tessel_ui::Context& ctx, std::vector<action::UiAction>& actions) {
    ui::DialogShell shell = ui::dialog_shell("go-to-node", "Go to a NodeId", tessel_ui::icons::arrow_up_right);
    shell.icon_colour = ctx.colours().text_secondary;
    shell.width = 520;
    bool entered = false;
    ui::FooterPress press;
    const bool dismissed = ui::show_shell(
        ctx, shell, [&](Ui& body) { entered = go_to_body(body, dialog); },
        [&](Ui& footer) { press = ui::form_footer(footer, "Open node", !dialog.choices.empty()); });
    // Closing wins over submitting: a frame with both Enter and a dismissal queues nothing. Enter
    // does not depend on the button being enabled, so without a server it still reaches
    // `go_to_view`, which answers with the error.
    bool open = !dismissed && !press.cancel;
    if (open && (press.submit || entered)) {
        auto view = go_to_view(dialog);
        if (view) {
            actions.emplace_back(std::move(*view));
            open = false;
        } else {
            dialog.error = std::move(view.error());
        }
    }
    if (!open) ui::forget_shell(ctx, shell);
    return open;
}

}  // namespace opc_ui::dialogs
