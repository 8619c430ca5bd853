/*
 * Lays out and paints the hover tip. hover_tip measures its four texts first, because tip_box
 * needs the row widths to size the box and choose its side; shadow, background and texts are then
 * painted in that order, each over the last.
 */
#include <opc_ui/history/chart/hover_tip.hpp>

#include <tessel_ui/font_id.hpp>
#include <tessel_ui/fonts.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <algorithm>
#include <limits>

namespace opc_ui::history::chart {
namespace {

using tessel_ui::FontId;

constexpr float least_inner = 124;
constexpr float pad = 8;
constexpr float gap = 10;
constexpr float height = 44;
constexpr float offset = 12;

tessel_ui::GalleyRef laid(tessel_ui::Fonts& fonts, std::string_view text, FontId font, tessel_ui::Colour colour) {
    return tessel_ui::widgets::one_line(fonts, text, font, colour, std::numeric_limits<float>::infinity());
}

}  // namespace

tessel_ui::Rect tip_box(float row_1_width, float row_2_width, ImVec2 pointer, const tessel_ui::Rect& clip) {
    const float width = std::max({least_inner, row_1_width, row_2_width}) + 2 * pad;
    float left = pointer.x + offset;
    // The box moves to the left only when it would cross the clip's right edge: for a pointer at
    // 300, a width of 140 and an edge at 400, it spans 148 to 288.
    if (left + width > clip.max.x) left = pointer.x - offset - width;
    return tessel_ui::Rect{{left, pointer.y}, {left + width, pointer.y + height}};
}

tessel_ui::Rect hover_tip(const tessel_ui::Painter& painter, const TipTexts& t, const tessel_ui::theme::Colours& c,
                          ImVec2 pointer, const tessel_ui::Rect& clip) {
    tessel_ui::Fonts& fonts = painter.fonts();
    const auto c1 = laid(fonts, t.caption_1, FontId::monospace(11), c.text_muted);
    const auto v1 = laid(fonts, t.value_1, FontId::monospace(11), c.text);
    const auto c2 = laid(fonts, t.caption_2, FontId::proportional(11), c.text_secondary);
    const auto v2 = laid(fonts, t.value_2, FontId::monospace(11), c.text);
    // An empty value adds neither width nor gap to its row.
    const float row_1 = c1->size.x + (t.value_1.empty() ? 0 : gap + v1->size.x);
    const float row_2 = c2->size.x + (t.value_2.empty() ? 0 : gap + v2->size.x);
    const tessel_ui::Rect box = tip_box(row_1, row_2, pointer, clip);
    tessel_ui::Shadow shadow = c.shadow;
    // Capped at 255 because the blur is stored in 8 bits and a larger sum would wrap to a small
    // one.
    shadow.blur = static_cast<std::uint8_t>(std::min(255, shadow.blur + 6));
    painter.shadow(box, 6, shadow);
    painter.rect(box, 6, c.dark ? tessel_ui::Colour::argb(0xff2b2d30) : tessel_ui::Colour::argb(0xffffffff),
                 tessel_ui::Stroke{1, c.border});
    // Captions start at the left padding and values end at the right one, so the values of both
    // rows share a right edge.
    const auto row = [&](const tessel_ui::GalleyRef& caption, const tessel_ui::GalleyRef& value, float centre,
                         tessel_ui::Colour caption_colour, tessel_ui::Colour value_colour) {
        painter.galley({box.min.x + pad, box.min.y + centre - caption->size.y / 2}, *caption, caption_colour);
        painter.galley({box.max.x - pad - value->size.x, box.min.y + centre - value->size.y / 2}, *value, value_colour);
    };
    row(c1, v1, 14, c.text_muted, c.text);
    row(c2, v2, 30, c.text_secondary, c.text);
    return box;
}

}  // namespace opc_ui::history::chart
