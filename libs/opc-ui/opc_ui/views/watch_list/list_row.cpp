/*
 * Reserves full-width list rows and places text in them: list_row returns the row's rectangle,
 * which the caller passes to paint_in_row together with text prepared by laid_out.
 */
#include <opc_ui/views/watch_list/list_row.hpp>

#include <tessel_ui/painter.hpp>

namespace opc_ui::views::watch {

tessel_ui::Rect list_row(tessel_ui::Ui& ui) {
    const tessel_ui::Response r = ui.allocate({ui.available_width(), list_row_height}, tessel_ui::Sense::Hover);
    const tessel_ui::Painter& p = ui.painter();
    p.hline(r.rect.min.x, r.rect.max.x, p.round_to_pixel_centre(r.rect.max.y - 0.5f),
            tessel_ui::Stroke{1, ui.colours().divider});
    return r.rect;
}

void paint_in_row(tessel_ui::Ui& ui, const tessel_ui::Galley& text, float x, const tessel_ui::Rect& row) {
    // Half the spare height goes above the text: in a 26 px row, a 14 px text starts 6 px down.
    ui.painter().galley({x, row.min.y + (row.height() - text.size.y) / 2}, text, ui.colours().text);
}

tessel_ui::GalleyRef laid_out(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font,
                             tessel_ui::Colour colour) {
    return ui.fonts().layout(tessel_ui::TextJob::simple(text, font, colour));
}

}  // namespace opc_ui::views::watch
