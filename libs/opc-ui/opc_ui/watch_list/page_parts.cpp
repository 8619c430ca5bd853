/*
 * Lays out and paints the small shared pieces of the watch-list page. Text is laid out first, so
 * that a caller can measure it and choose its x, and is then painted into a row allocated before.
 * The chips are worked out as plain data from the list and its summary, apart from the drawing
 * that walks them left to right.
 */
#include <opc_ui/watch_list/page_parts.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <fmt/format.h>

namespace opc_ui::watch_list {
namespace {

namespace icons = tessel_ui::icons;

constexpr float chips_margin_x = 12;
constexpr float chips_margin_y = 8;
constexpr float glyph_side = 12;
constexpr float spacing = 14;  // between every two items of the row, a chip's glyph and text too

}  // namespace

tessel_ui::Rect list_row(tessel_ui::Ui& ui) {
    const tessel_ui::Response r = ui.allocate({ui.available_width(), list_row_height}, tessel_ui::Sense::Hover);
    const tessel_ui::Painter& p = ui.painter();
    // In a row from 0 to 26 the line sits at 25.5, so its 1 px stroke covers 25 to 26 and stays
    // inside the row; rounding to a pixel centre keeps it sharp.
    p.hline(r.rect.min.x, r.rect.max.x, p.round_to_pixel_centre(r.rect.max.y - 0.5f),
            tessel_ui::Stroke{1, ui.colours().divider});
    return r.rect;
}

void paint_in_row(tessel_ui::Ui& ui, const tessel_ui::Galley& text, float x, const tessel_ui::Rect& row) {
    // A text 16 high in a row of 26 starts 5 below the top; one taller than the row sticks out
    // equally above and below.
    ui.painter().galley({x, row.min.y + (row.height() - text.size.y) / 2}, text, ui.colours().text);
}

tessel_ui::GalleyRef laid_out(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font,
                             tessel_ui::Colour colour) {
    return ui.fonts().layout(tessel_ui::TextJob::simple(text, font, colour));
}

std::vector<Chip> chips_of(const opc_core::watchlist::WatchList& list, const ::opc_ui::watch_list::Resolution* summary,
                           const tessel_ui::theme::Colours& palette) {
    std::vector<Chip> out{{icons::check_circle_2, palette.good, "YAML valid"}};
    if (!summary) {
        out.push_back({icons::info, palette.link, fmt::format("{} items, not opened on a server yet", list.items.size())});
        return out;
    }
    // An empty list counts as resolved and shows "0 of 0" with the check mark. With 2 of 5 items
    // unresolved the chip warns and reads "3 of 5".
    const bool all_resolve = summary->unresolved.empty();
    out.push_back({all_resolve ? icons::check_circle_2 : icons::alert_triangle, all_resolve ? palette.good : palette.warn,
                   fmt::format("{} of {} nodes resolve on {}", summary->resolved_count, summary->item_count,
                               summary->connection_name)});
    if (summary->server_mismatch)
        out.push_back({icons::info, palette.link, fmt::format("made on another server: {}", *summary->server_mismatch)});
    return out;
}

void status_chips(tessel_ui::Ui& ui, const opc_core::watchlist::WatchList& list,
                  const ::opc_ui::watch_list::Resolution* summary) {
    const ImVec2 spacing_before = ui.spacing();
    ui.add_space(chips_margin_y);
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({spacing, 0});
        // This is 12 - 14 = -2: the row's own gap of 14 before the first glyph brings it to the
        // margin of 12.
        row.add_space(chips_margin_x - spacing);
        for (const Chip& chip : chips_of(list, summary, row.colours())) {
            const tessel_ui::Response square = row.allocate({glyph_side, glyph_side}, tessel_ui::Sense::Hover);
            row.painter().glyph(square.rect.centre(), tessel_ui::FontId{glyph_side, tessel_ui::FontFamily::Icons},
                                chip.glyph, chip.colour);
            tessel_ui::widgets::paint_text(row, chip.text, tessel_ui::FontId::proportional(12), row.colours().text_secondary);
        }
    });
    ui.add_space(chips_margin_y);
    // The caller gets its own spacing back, so the chips' gap does not carry into what is drawn
    // next.
    ui.set_spacing(spacing_before);
}

}  // namespace opc_ui::watch_list
