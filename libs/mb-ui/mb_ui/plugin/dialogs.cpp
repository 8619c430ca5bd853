// The plug-in's dialog layer: the confirmation it asks before an operation that needs the user's
// consent, and the register write dialog. Confirming queues the confirmed action; the queue is
// applied and flushed right after, in the same frame.
#include <mb_ui/connection_dialog/form.hpp>
#include <mb_ui/connection_dialog/dialog.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/writes/write_dialog.hpp>
#include <mb_ui/writes/write_widgets.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/toolkit_context.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/modal.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

namespace mb_ui::plugin {
namespace {

namespace w = tessel_ui::widgets;

// One frame of the confirmation; true while it stays open.
bool show_confirmation(tessel_ui::Context& ctx, ModbusPlugin& plugin, const PendingConfirmation& ask) {
    // Each title its own window, so two confirmations never share remembered state.
    const tessel_ui::widgets::ModalSpec spec{"mb-confirm##" + ask.title, 448};
    const auto& c = ctx.colours();
    bool confirmed = false;
    bool cancelled = false;
    tessel_ui::widgets::ModalParts parts;
    parts.title = [&](tessel_ui::Ui& row) {
        writes::glyph_box(row, tessel_ui::icons::alert_triangle, 16, c.bad);
        writes::line(row, ask.title, tessel_ui::theme::semibold(15), c.text);
    };
    parts.body = [&](tessel_ui::Ui& ui) {
        w::paragraph(ui, ask.message, tessel_ui::FontId::proportional(13), c.text);
    };
    parts.footer = [&](tessel_ui::Ui& row) {
        w::ButtonSpec confirm;
        confirm.label = ask.confirm;
        confirm.kind = w::ButtonKind::Danger;
        confirmed = w::button(row, confirm).clicked_or_activated();
        w::ButtonSpec cancel;
        cancel.label = "Cancel";
        const auto cancel_item = w::button(row, cancel);
        cancelled = cancel_item.clicked_or_activated();
        // A key that activates the focused button cancels unless the user moved on to "Delete".
        if (tessel_ui::keyboard_free() && !tessel_ui::any_item_focused())
            row.request_focus(cancel_item);
    };
    const bool close = tessel_ui::widgets::show_modal(ctx, spec, parts);
    if (confirmed) plugin.page_ctx().sink.queue(ask.action);
    const bool open = !confirmed && !cancelled && !close;
    if (!open) tessel_ui::widgets::forget_modal(ctx, spec.id);
    return open;
}

}  // namespace

void ModbusPlugin::show_dialogs(halvex::PluginCtx& ctx, tessel_ui::Ui& ui) {
    take_saves();
    if (const auto request = std::exchange(dialogs_.transfer_request, std::nullopt)) {
        // A new request replaces the open transfer dialog, and a pending file dialog's answer is lost.
        dialogs_.transfer = transfer::TransferDialog{};
        dialogs_.transfer->request = *request;
    }
    if (dialogs_.transfer && tessel_ui::has_toolkit_context()) {
        ViewCtx view = page_ctx();
        if (!transfer::show(ui.ctx(), *dialogs_.transfer, view)) dialogs_.transfer.reset();
    }
    if (dialogs_.connection && tessel_ui::has_toolkit_context()) {
        auto dialog = std::move(*dialogs_.connection);
        dialogs_.connection.reset();
        ViewCtx view = page_ctx();
        // A dialog opened while this one was drawn replaces it.
        if (connection_dialog::show_new_conn(ui.ctx(), dialog, view) && !dialogs_.connection && !dialogs_.confirmation && !dialogs_.write)
            dialogs_.connection = std::move(dialog);
    }
    if (dialogs_.confirmation && tessel_ui::has_toolkit_context()) {
        auto ask = std::move(*dialogs_.confirmation);
        dialogs_.confirmation.reset();
        // A dialog opened while this one was drawn replaces it.
        if (show_confirmation(ui.ctx(), *this, ask) && !dialogs_.confirmation && !dialogs_.write) dialogs_.confirmation = std::move(ask);
    }
    if (dialogs_.write && tessel_ui::has_toolkit_context()) {
        auto dialog = std::move(*dialogs_.write);
        dialogs_.write.reset();
        // What the dialog shows is copied under the lock and drawn after it is released.
        const auto view = engine_.read_state([&](const mb_engine::shared::EngineState& live) { return writes::resolve_write(dialog, live); });
        writes::WriteEnv env{engine_.commands(), actions_.outbox().write_seq(), settings_.notation, [&](std::string title, std::string body, std::string icon) {
                                 actions_.outbox().toast() = halvex::request::ShowToast{std::move(title), std::move(body), std::move(icon)};
                             }};
        const bool open = writes::show_write_dialog(ui.ctx(), env, dialog, view);
        if (open && !dialogs_.write && !dialogs_.confirmation) dialogs_.write = std::move(dialog);
    }
    actions_.apply(ctx.requests);
    link_local_simulator(*this);
}

}  // namespace mb_ui::plugin
