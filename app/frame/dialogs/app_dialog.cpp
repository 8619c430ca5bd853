#include "frame/dialogs/app_dialog.hpp"

#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/modal.hpp>

#include <string>

namespace halvex::frame {

namespace {

// The application's dialogs: the icon 22 points in, the close button 14 points from the edge, 16
// points above and below the body.
tessel_ui::widgets::ModalSpec spec_of(const AppDialog& dialog) {
    tessel_ui::widgets::ModalSpec spec;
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

bool show_dialog(tessel_ui::Context& ctx, const AppDialog& dialog, const std::function<void(tessel_ui::Ui&)>& body,
                 const std::function<void(tessel_ui::Ui&)>& footer) {
    const tessel_ui::theme::Colours& c = ctx.colours();
    tessel_ui::widgets::ModalParts parts;
    parts.title = [&](tessel_ui::Ui& row) {
        row.set_spacing({10, 0});
        const tessel_ui::Response box = row.allocate({16, 16}, tessel_ui::Sense::Hover);
        row.painter().glyph(box.rect.centre(), 16, dialog.icon, c.link);
        const tessel_ui::GalleyRef title = ctx.fonts().layout(tessel_ui::TextJob::simple(dialog.title, tessel_ui::theme::semibold(15), c.text));
        const tessel_ui::Response text = row.allocate(title->size, tessel_ui::Sense::Hover);
        row.painter().galley(text.rect.min, *title, c.text);
    };
    parts.body = [&](tessel_ui::Ui& column) {
        column.set_spacing({8, 12});
        body(column);
    };
    parts.footer = footer;
    return tessel_ui::widgets::show_modal(ctx, spec_of(dialog), parts);
}

void forget_dialog(tessel_ui::Context& ctx, std::string_view id) { tessel_ui::widgets::forget_modal(ctx, std::string(id)); }

}  // namespace halvex::frame
