#include <opc_ui/subscriptions/add_items_dialog.hpp>

#include <opc_ui/actions/notices.hpp>
#include <opc_ui/subscriptions/add_items_check.hpp>
#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/field_frame.hpp>

#include <fmt/format.h>

namespace opc_ui::subscriptions {

namespace {

using tessel_ui::Ui;

constexpr std::string_view info_hint =
    "One NodeId per line: `ns=2;s=Tag`, `i=2258` or `nsu=urn:example:plant;s=Tag`. A sampling interval of `-1` "
    "follows the publishing interval.";

// The NodeId editor in a field's frame, 10 points in at the sides and 6 above and below.
bool node_lines(Ui& body, subscriptions::AddItemsForm& form) {
    constexpr float inset_x = 10;
    constexpr float inset_y = 6;
    const tessel_ui::theme::Colours& c = body.colours();
    tessel_ui::widgets::ShapeSlot slot(body);
    const ImVec2 start = body.cursor();
    const float width = body.available_width();
    // The editor's height follows its lines: it is drawn first, then the room it took is taken.
    constexpr float room = 2000;
    const tessel_ui::Rect inner({start.x + inset_x, start.y + inset_y}, {start.x + width - inset_x, start.y + room});
    tessel_ui::Response editor;
    body.child(inner, body.make_id("add-items-nodes"), [&](Ui& box) { editor = dialogs::ui::node_list_editor(box, form.nodes, c.text, form.fresh); });
    body.advance({width, editor.rect.height() + 2 * inset_y});
    body.ctx().record("add-items-nodes", editor);
    const tessel_ui::Rect frame(start, {start.x + width, editor.rect.max.y + inset_y});
    tessel_ui::widgets::field_frame(body, slot, frame, c, editor.has_focus, false);
    if (editor.has_focus) form.fresh = false;
    return editor.changed;
}

bool form_body(Ui& body, subscriptions::AddItemsForm& form) {
    dialogs::ui::field_label(body, "NodeIds");
    bool changed = node_lines(body, form);
    bool no_focus = false;
    dialogs::ui::two_columns(
        body,
        [&](Ui& column, float width) {
            changed |= dialogs::ui::labelled_field(column, "Sampling interval (ms)", "add-items-sampling", form.sampling, "-1", width,
                                          no_focus)
                           .changed;
        },
        [&](Ui& column, float width) {
            changed |= dialogs::ui::labelled_field(column, "Queue size", "add-items-queue", form.queue_size, "1", width, no_focus).changed;
        });
    if (changed) form.error.reset();
    dialogs::ui::form_hint(body, form.error, info_hint);
    return changed;
}

}  // namespace

bool show_add_items(subscriptions::AddItemsForm& form, tessel_ui::Context& ctx, std::vector<UiAction>& actions,
                    std::vector<halvex::PluginRequest>& toasts) {
    dialogs::ui::DialogShell shell =
        dialogs::ui::dialog_shell("add-items", fmt::format("Add items to {}", form.subscription_name), tessel_ui::icons::plus);
    shell.width = 520;
    dialogs::ui::FooterPress press;
    const bool dismissed = dialogs::ui::show_shell(
        ctx, shell, [&](Ui& body) { form_body(body, form); },
        [&](Ui& footer) { press = dialogs::ui::form_footer(footer, "Add items"); });
    bool open = !dismissed && !press.cancel;
    if (open && press.submit) {
        auto request = add_items_request(form);
        if (request) {
            if (request->already > 0)
                action::toast(toasts, fmt::format("{} already monitored", request->already), form.subscription_name,
                              tessel_ui::icons::info);
            actions.push_back(std::move(request->action));
            open = false;
        } else {
            form.error = std::move(request.error());
        }
    }
    if (!open) dialogs::ui::forget_shell(ctx, shell);
    return open;
}

}  // namespace opc_ui::subscriptions
