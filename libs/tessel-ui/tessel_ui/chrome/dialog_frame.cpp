/*
 * Adapts the application's dialogs to the general modal widget: a DialogFrame becomes a ModalSpec
 * with fixed insets, and the header, body and footer become callbacks. show_dialog runs once per
 * frame and returns the modal's own result. The modal's state is found by the dialog's id, so
 * forget_dialog needs the same id once the dialog has closed.
 */
#include <tessel_ui/chrome/dialog_frame.hpp>

#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/modal.hpp>

#include <string>

namespace tessel_ui::chrome {

namespace {

// The application's dialogs: the icon 22 points in, the close button 14 points from the edge, 16
// points above and below the body.
widgets::ModalSpec spec_of(const DialogFrame& dialog) {
    widgets::ModalSpec spec;
    spec.id = std::string(dialog.id);
    spec.max_width = dialog.width;
    spec.title_inset = 22;
    spec.close_inset = 14;
    spec.body_inset_x = 22;
    spec.body_inset_y = 16;
    spec.popup_fill = true;
    return spec;
}

}  // namespace

bool show_dialog(Context& ctx, const DialogFrame& dialog, const std::function<void(Ui&)>& body,
                 const std::function<void(Ui&)>& footer) {
    const theme::Colours& c = ctx.colours();
    widgets::ModalParts parts;
    // Captures by reference, so the parts must not be kept beyond this call.
    parts.title = [&](Ui& row) {
        row.set_spacing({10, 0});
        // Reserves the icon's 16-point box first; with the spacing of 10 the title starts 26
        // points in.
        const Response box = row.allocate({16, 16}, Sense::Hover);
        row.painter().glyph(box.rect.centre(), 16, dialog.icon, dialog.icon_colour.value_or(c.link));
        const GalleyRef title = ctx.fonts().layout(TextJob::simple(dialog.title, theme::semibold(15), c.text));
        const Response text = row.allocate(title->size, Sense::Hover);
        row.painter().galley(text.rect.min, *title, c.text);
    };
    parts.body = [&](Ui& column) {
        // Set before the caller's body runs, so the body may still override it.
        column.set_spacing({8, 12});
        body(column);
    };
    parts.footer = footer;
    return widgets::show_modal(ctx, spec_of(dialog), parts);
}

void forget_dialog(Context& ctx, std::string_view id) { widgets::forget_modal(ctx, std::string(id)); }

}  // namespace tessel_ui::chrome
