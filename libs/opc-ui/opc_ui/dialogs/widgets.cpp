#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/chrome/dialog_frame.hpp>
#include <tessel_ui/theme.hpp>

#include <fmt/format.h>

namespace opc_ui::dialogs::ui {

DialogShell dialog_shell(std::string_view id_salt, std::string title, std::string_view icon) {
    return DialogShell{.id = fmt::format("opc-dialog-{}", id_salt), .title = std::move(title), .icon = icon};
}

bool show_shell(tessel_ui::Context& ctx, const DialogShell& shell, const std::function<void(tessel_ui::Ui&)>& body,
                const std::function<void(tessel_ui::Ui&)>& footer) {
    const tessel_ui::chrome::DialogFrame frame{
        .id = shell.id, .title = shell.title, .icon = shell.icon, .width = shell.width, .icon_colour = shell.icon_colour};
    return tessel_ui::chrome::show_dialog(ctx, frame, body, footer);
}

void forget_shell(tessel_ui::Context& ctx, const DialogShell& shell) { tessel_ui::chrome::forget_dialog(ctx, shell.id); }

void label_row(tessel_ui::Ui& ui, std::string_view label, const std::function<void(tessel_ui::Ui&)>& value) {
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({6, 0});
        const tessel_ui::Response cell = row.allocate({84, 20}, tessel_ui::Sense::Hover);
        const tessel_ui::GalleyRef text =
            row.fonts().layout(tessel_ui::TextJob::simple(label, tessel_ui::FontId::proportional(12), c.text_secondary));
        row.painter().galley({cell.rect.min.x, cell.rect.centre().y - text->size.y / 2}, *text, c.text_secondary);
        value(row);
    });
}

void text_value(tessel_ui::Ui& ui, const tessel_ui::TextJob& job) {
    const tessel_ui::GalleyRef text = ui.fonts().layout(job);
    const tessel_ui::Response box = ui.allocate({text->size.x, std::max(text->size.y, 20.0f)}, tessel_ui::Sense::Hover);
    ui.painter().galley({box.rect.min.x, box.rect.min.y + std::max(0.0f, (20 - text->size.y) / 2)}, *text, ui.colours().text);
}

}  // namespace opc_ui::dialogs::ui
