/*
 * Colours a severity by its band, draws it as a pill in a grid cell, and paints the count lines.
 * The pill's size depends on its text, so the number is laid out first, the rectangle is worked
 * out from its width, and then the fill and the text are painted in that order.
 */
#include <opc_ui/alarms/severity.hpp>

#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::alarms {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;

constexpr float pill_text_padding = 10;  // both sides together
constexpr float pill_right_inset = 10;
constexpr float pill_radius = 3;
constexpr float pill_tint = 0.15f;
constexpr float count_gap = 4;
constexpr float count_size = 12;

}  // namespace

tessel_ui::Colour severity_colour(std::uint16_t severity, const tessel_ui::theme::Colours& colours) {
    // The thresholds are tested from the highest down, each relying on the ones before: 650 fails
    // 800 and stops at 600, but would come out amber if 400 were tested first.
    if (severity >= 800) return colours.bad;
    if (severity >= 600) return colours.series_2;  // the theme's orange
    if (severity >= 400) return colours.warn;
    return colours.text_secondary;
}

tessel_ui::Colour pill_fill(tessel_ui::Colour band) { return band.multiply(pill_tint); }

// The right edge is fixed and the pill grows to the left. In a cell from (0, 0) to (200, 28), a
// text 20 wide needs 30 and is raised to 34, so the pill spans x 156 to 190 and y 5 to 23.
tessel_ui::Rect pill_rect(const tessel_ui::Rect& cell, float text_width) {
    const float width = std::max(text_width + pill_text_padding, pill_min_width);
    const float right = cell.max.x - pill_right_inset;
    const float top = cell.centre().y - pill_height / 2;
    return tessel_ui::Rect{{right - width, top}, {right, top + pill_height}};
}

void severity_pill(const tessel_ui::Painter& painter, tessel_ui::Fonts& fonts, const tessel_ui::Rect& cell,
                   std::uint16_t severity, const tessel_ui::theme::Colours& colours) {
    const tessel_ui::Colour band = severity_colour(severity, colours);
    const std::string text = fmt::format("{}", severity);
    const auto galley = fonts.layout(tessel_ui::TextJob::simple(text, FontId{11, FontFamily::MonoMedium}, band));
    const tessel_ui::Rect pill = pill_rect(cell, galley->size.x);
    painter.rect_filled(pill, tessel_ui::Rounding(pill_radius), pill_fill(band));
    // Centred by the text's own size, so a number 20 wide has 7 on each side in a pill of the
    // minimum width.
    painter.galley({pill.centre().x - galley->size.x / 2, pill.centre().y - galley->size.y / 2}, *galley, band);
}

void count_label(tessel_ui::Ui& ui, std::uint64_t count, std::string_view noun) {
    const auto& c = ui.colours();
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({count_gap, 0});
        tessel_ui::widgets::paint_text(row, fmt::format("{}", count), FontId{count_size, FontFamily::InterSemibold}, c.text);
        tessel_ui::widgets::paint_text(row, noun, FontId::proportional(count_size), c.text_secondary);
    });
}

}  // namespace opc_ui::alarms
