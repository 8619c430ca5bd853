/*
 * Gives the pages their shared address ranges, anchored text, grid ids, wrapped notes and
 * simulator numbers. The two push functions append to the caller's string without clearing it, and
 * the painting helpers lay the text out first because its measured size decides the rectangle. No
 * function here keeps state between calls.
 */
#include <mb_ui/views/view_utils.hpp>

#include <mb_core/value.hpp>

#include <tessel_ui/fonts.hpp>
#include <tessel_ui/text.hpp>

#include <cmath>

namespace mb_ui::views {

void push_address_range(std::uint16_t first, std::uint16_t count, mb_core::RegisterKind table,
                        mb_core::Notation notation, std::string& out) {
    out += mb_core::format_address(first, table, notation);
    if (count < 2) return;
    auto last = static_cast<std::uint16_t>(first + count - 1);
    // The sum wraps in 16 bits when the range runs too far, and a wrapped end is always below the
    // start: 65530 with a count of 10 gives 3, which becomes 65535.
    if (last < first) last = 0xFFFF;
    out += "\u2013";
    out += mb_core::format_address(last, table, notation);
}

tessel_ui::Rect paint_text_at(const tessel_ui::Painter& painter, std::uint8_t alignment, std::string_view text,
                              tessel_ui::FontId font, tessel_ui::Colour colour, float x, float y) {
    const auto galley = painter.fonts().layout(tessel_ui::TextJob::simple(text, font, colour));
    const float w = galley->size.x, h = galley->size.y;
    // For text 40 wide at x = 100 the left edge is 100, 80 or 60.
    const float left = alignment == 0 ? x : alignment == 1 ? x - w / 2 : x - w;
    const tessel_ui::Rect rect({left, y - h / 2}, {left + w, y + h / 2});
    if (!text.empty()) painter.galley(rect.min, *galley, colour);
    return rect;
}

tessel_ui::Id grid_id(std::string_view first, std::string_view second, std::uint8_t byte) {
    return tessel_ui::Id::global(first).with(second).with(std::uint64_t(byte));
}

tessel_ui::Response wrapped_note(tessel_ui::Ui& ui, std::string_view text, const tessel_ui::theme::Colours& palette, float width) {
    const auto galley =
        ui.fonts().layout(tessel_ui::TextJob::simple(text, tessel_ui::FontId::proportional(12), palette.text_muted, width));
    // Space is taken even when the note is scrolled out of view, so the layout below does not
    // jump; only the painting is skipped.
    const auto response = ui.allocate(galley->size, tessel_ui::Sense::Hover);
    if (response.visible) ui.painter().galley(response.rect.min, *galley, palette.text_muted);
    return response;
}

namespace sim {

void push_number(std::string& out, double value) {
    unsigned decimals = 1;
    // The decimals are chosen before rounding: 3 gives "3", 3.14159 "3.14" and 12.34 "12.3", while
    // 9.999 still counts as below 10 and gives "10.00".
    if (std::isfinite(value)) decimals = value == std::trunc(value) ? 0 : std::fabs(value) < 10 ? 2 : 1;
    const std::string text = mb_core::value::format_decimal(value, decimals);
    for (char c : text) {
        if (c == '-') out += "\u2212";
        else out += c;
    }
}

}  // namespace sim
}  // namespace mb_ui::views
