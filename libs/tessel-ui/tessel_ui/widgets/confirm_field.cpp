/*
 * Lays out the sentence first, because its height decides how much room the block claims, then
 * stacks block and text field in an inset column. The tinted background depends on where the field
 * ends, so a shape slot is opened before the content and filled once that is known. The result
 * pairs the text comparison with the field's own response.
 */
#include <tessel_ui/widgets/confirm_field.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/field_frame.hpp>
#include <tessel_ui/widgets/letter_tile.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>

#include <imgui.h>

namespace tessel_ui::widgets {
namespace {

constexpr float margin = 10;
constexpr float spacing = 6;
constexpr float tile = 14;

}  // namespace

std::pair<bool, Response> confirm_field(Ui& ui, Colour marker_colour, std::string_view marker_label,
                                        std::string_view subject, std::string_view statement,
                                        std::string_view expected, std::string& typed, bool take_focus) {
    const theme::Colours& c = ui.colours();
    const float width = ui.available_width();
    const ImVec2 start = ui.cursor();
    // A width of 300 leaves 280 between the margins; below 20 the clamp keeps the wrap width and
    // the field's width from going negative.
    const float inner_width = std::max(0.0f, width - 2 * margin);

    // The tile and the text share a wrapping row: the first line of the text starts after the tile.
    TextJob job;
    job.wrap.max_width = inner_width;
    // The leading space of 14 + 6 = 20 keeps the first row clear of the tile; wrapped rows start
    // at the left edge.
    job.append(subject, tile + spacing, TextFormat::simple(theme::medium(12), c.text));
    std::string middle = " ";
    middle += statement;
    middle += ". Type ";
    job.append(middle, 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
    job.append(expected, 0, TextFormat::simple(theme::mono_medium(12.5f), c.text));
    job.append(" to confirm.", 0, TextFormat::simple(FontId::proportional(12), c.text_secondary));
    const GalleyRef text = ui.fonts().layout(job);

    ShapeSlot slot(ui);
    Response field;
    // Written inside the column's callback and read after the row for the frame's lower edge.
    float bottom = start.y;
    ui.horizontal(
        [&](Ui& row) {
            row.add_space(margin);
            row.vertical([&](Ui& column) {
                column.set_spacing({spacing, spacing});
                column.add_space(margin);
                const Response block = column.allocate({inner_width, text->size.y}, Sense::Hover);
                if (block.visible) {
                    const Painter painter = column.painter();
                    const float first_row = text->rows.empty() ? tile : text->rows.front().height;
                    // Centres the tile on the first text row: a row 18 high moves it down by (18 -
                    // 14) / 2 = 2.
                    letter_tile(painter, Rect::from_min_size({block.rect.min.x, block.rect.min.y + (first_row - tile) / 2}, {tile, tile}),
                                marker_colour, marker_label, 1);
                    painter.galley(block.rect.min, *text, c.text);
                }
                field = text_input(column, typed, "", true, inner_width, false, false);
                // In ImGui, -1 means the widget submitted just before, so this must directly
                // follow the text field; another widget in between would take the focus instead.
                if (take_focus && !field.has_focus) ImGui::SetKeyboardFocusHere(-1);
                bottom = field.rect.max.y;
            });
        },
        CrossAlign::Start);
    ui.add_space(margin);
    const Rect frame({start.x, start.y}, {start.x + width, bottom + margin});
    const Painter painter = ui.painter();
    slot.close([&] { painter.rect_filled(frame, 6, c.bad.multiply(0.08f)); });
    // Only the typed side is trimmed, so an expected text with outer white space could never
    // match.
    return {hvx_core::unicode::trim(typed) == expected, field};
}

}  // namespace tessel_ui::widgets
