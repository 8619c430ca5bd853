/*
 * Draws a notice as a glyph beside one wrapped text, and a bar that puts this row on a filled
 * background. The bar reserves a shape slot before it draws the row, takes the row's bottom edge
 * once the content is laid out, and then closes the slot with the fill. In this way the fill lies
 * behind the text although its height is known only afterwards.
 */
#include <mb_ui/writes/notice.hpp>

#include <mb_ui/writes/write_widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/field_frame.hpp>

#include <algorithm>

namespace mb_ui::writes {

std::string_view notice_glyph(std::uint8_t kind) {
    if (kind == 1) return tessel_ui::icons::alert_triangle;
    if (kind == 2) return tessel_ui::icons::x_circle;
    // A kind other than 1 or 2, 0 and unknown numbers alike, gets the information glyph.
    return tessel_ui::icons::info;
}

void notice_row_body(tessel_ui::Ui& ui, const Notice& notice, float width) {
    const auto& c = ui.colours();
    ui.horizontal(
        [&](tessel_ui::Ui& row) {
            row.set_spacing({8, 0});
            glyph_box(row, notice_glyph(notice.kind), 14, notice.colour);
            tessel_ui::TextJob job;
            // The glyph's 14 points and the 8 of spacing use up 22 of the width; the clamp keeps a
            // very narrow view from asking for a negative wrap width.
            job.wrap.max_width = std::max(0.0f, width - 22);
            if (!notice.title.empty()) job.append(notice.title, 0, tessel_ui::TextFormat::simple(tessel_ui::theme::medium(12), c.text));
            job.append(notice.body, notice.title.empty() ? 0 : 4,
                       tessel_ui::TextFormat::simple(tessel_ui::FontId::proportional(12), c.text_secondary));
            text_item(row, job, c.text);
        },
        tessel_ui::CrossAlign::Start);
}

bool notice_bar(tessel_ui::Ui& ui, const Notice& notice, tessel_ui::Colour fill) {
    const float available = ui.available_width();
    // With 500 points available the bar is 480 wide and its row 460, the difference being the 12
    // points of left and 8 of right margin.
    const float width = std::max(0.0f, available - 20);
    const bool wide = available >= 480;
    const ImVec2 start = ui.cursor();
    tessel_ui::widgets::ShapeSlot slot(ui);
    float bottom = start.y;
    ui.horizontal(
        [&](tessel_ui::Ui& row) {
            row.add_space(12);
            row.vertical([&](tessel_ui::Ui& column) {
                column.add_space(4);
                // Narrow: the row wraps within the bar; wide: it keeps to one line as far as it fits.
                notice_row_body(column, notice, wide ? width - 20 : std::min(width - 20, 440.0f));
                column.add_space(4);
                bottom = column.min_rect().max.y;
            });
        },
        tessel_ui::CrossAlign::Start);
    const tessel_ui::Rect frame({start.x, start.y}, {start.x + width, bottom});
    const tessel_ui::Painter painter = ui.painter();
    slot.close([&] { painter.rect_filled(frame, 4, fill); });
    return wide;
}

}  // namespace mb_ui::writes
