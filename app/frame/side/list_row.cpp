/*
 * Lays out and paints a two-line list row. The horizontal places on the second line are computed
 * apart from any drawing, from widths measured beforehand, and the painting then follows them.
 * Allocation comes first, so a row out of view still takes up its space and returns its response
 * without the cost of laying out text.
 */
#include "frame/side/list_row.hpp"

#include <tessel_ui/desktop.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <algorithm>
#include <string>

namespace halvex::frame {

using tessel_ui::Colour;
using tessel_ui::FontId;
using tessel_ui::TextJob;

namespace {

// The two centres are measured down from the row's top edge, the other two inward from its left
// and right edges.
constexpr float title_centre = 15.425f;
constexpr float second_centre = 34.85f;
constexpr float text_left = 36;
constexpr float right_inset = 12;

}  // namespace

// Walks `x` from left to right and gives each part what room is left. With edges 0 and 200, a
// chip, a subtitle 60 wide, a separator of 10 and an extra text, the line ends at 188: chip at 36,
// subtitle at 50 with room for 138, separator at 110, extra at 120 with room for 68. A subtitle
// 300 wide is held to 138, which puts the extra at 198 with no room.
SecondLine second_line(float x0, float x1, bool chip, float subtitle_width, bool has_subtitle, bool has_extra,
                       float separator_width) {
    SecondLine line;
    const float end = x1 - right_inset;
    float x = x0 + text_left;
    if (chip) {
        line.chip_x = x;
        // The chip's 8 points plus a gap of 6.
        x += 14;
    }
    line.subtitle_x = x;
    // Clamped because a very narrow row can end left of where its text starts.
    line.subtitle_wrap = std::max(0.0f, end - x);
    x += has_subtitle ? std::min(subtitle_width, line.subtitle_wrap) : 0;  // a cut subtitle ends at its cut
    if (has_extra) {
        if (has_subtitle) {
            line.separator_x = x;
            x += separator_width;
        }
        line.extra_x = x;
        line.extra_wrap = std::max(0.0f, end - x);
    }
    return line;
}

tessel_ui::Response list_row(tessel_ui::Ui& ui, const ListRow& row) {
    const std::string id = std::string("list-row:") + std::string(row.title);
    tessel_ui::Response response =
        ui.allocate({ui.available_width(), list_row_height}, tessel_ui::Sense::Click, std::string_view(id));
    // The space is already allocated here, so the rows below keep their places when this one is
    // skipped.
    if (!response.visible) return response;

    const auto& c = ui.colours();
    const tessel_ui::Painter painter = ui.painter();
    const tessel_ui::Rect& r = response.rect;
    const float x0 = r.min.x, y0 = r.min.y, x1 = r.max.x;

    // Painted back to front: the row's own fill, the hover tint over it, then glyph and texts.
    if (row.fill) painter.rect_filled(r, 0, *row.fill);
    if (response.hovered) {
        painter.rect_filled(r, 0, c.faint);
        tessel_ui::show_hand_pointer();
    }

    painter.glyph({x0 + 20, y0 + title_centre}, FontId{14, tessel_ui::FontFamily::Icons}, row.glyph, row.glyph_colour);

    auto& fonts = ui.fonts();
    const FontId title_font = row.mono_title ? FontId::monospace(12.5f) : FontId::proportional(13);
    const auto title = tessel_ui::widgets::one_line(fonts, row.title, title_font, c.text, (x1 - right_inset) - (x0 + text_left));
    // Taking off half the measured height centres the title on its line in either font.
    painter.galley_in({x0 + text_left, y0 + title_centre - title->size.y / 2}, *title, c.text);

    const FontId small = FontId::proportional(11);
    const float cy = y0 + second_centre;
    const auto separator = fonts.layout(TextJob::simple(" · ", small, c.text_muted));
    // A galley's width leaves out trailing blanks; the separator's own closing blank counts here.
    const float separator_advance = fonts.layout(TextJob::simple(" · |", small, c.text_muted))->size.x -
                                    fonts.layout(TextJob::simple("|", small, c.text_muted))->size.x;
    // Measures the whole subtitle without a width limit; `second_line` cuts it to the room there
    // is. It is not called for an empty subtitle.
    const auto subtitle_width = [&] {
        return fonts.layout(TextJob::simple(row.subtitle, small, c.text_muted))->size.x;
    };
    SecondLine line = second_line(x0, x1, row.chip.has_value(), row.subtitle.empty() ? 0 : subtitle_width(),
                                  !row.subtitle.empty(), !row.extra.empty(), separator_advance);
    // Four points either side of the centre line make the 8-point square.
    if (line.chip_x) painter.rect_filled({{*line.chip_x, cy - 4}, {*line.chip_x + 8, cy + 4}}, 2, *row.chip);
    if (!row.subtitle.empty()) {
        const auto sub = tessel_ui::widgets::one_line(fonts, row.subtitle, small, c.text_muted, line.subtitle_wrap);
        painter.galley_in({line.subtitle_x, cy - sub->size.y / 2}, *sub, c.text_muted);
    }
    if (line.separator_x) painter.galley_in({*line.separator_x, cy - separator->size.y / 2}, *separator, c.text_muted);
    if (line.extra_x) {
        const auto extra =
            tessel_ui::widgets::one_line(fonts, row.extra, FontId::monospace(11), c.text_secondary, line.extra_wrap);
        painter.galley_in({*line.extra_x, cy - extra->size.y / 2}, *extra, c.text_secondary);
    }
    return response;
}

}  // namespace halvex::frame
