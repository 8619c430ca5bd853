#include "frame/dialogs/form_row.hpp"

#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>

#include <fmt/format.h>

namespace halvex::frame {

namespace {

constexpr float caption_width = 84;

}  // namespace

void form_row(tessel_ui::Ui& ui, std::string_view caption, const std::function<void(tessel_ui::Ui&)>& editor) {
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({6, 0});
        const tessel_ui::Response cell =
            row.allocate({caption_width, 32}, tessel_ui::Sense::Hover, fmt::format("hvx-form-{}-caption", caption));
        const tessel_ui::GalleyRef text = row.fonts().layout(
            tessel_ui::TextJob::simple(caption, tessel_ui::FontId::proportional(12), row.colours().text_secondary));
        row.painter().galley({cell.rect.min.x, cell.rect.centre().y - text->size.y / 2}, *text,
                             row.colours().text_secondary);
        editor(row);
    });
}

}  // namespace halvex::frame
