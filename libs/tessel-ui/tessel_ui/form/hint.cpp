/*
 * Draws a glyph beside a wrapped paragraph, laying the marked-up text out first because its height
 * decides the space to allocate.
 */
#include <tessel_ui/form/hint.hpp>

#include <tessel_ui/form/markup.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/layout_with_line_height.hpp>

#include <algorithm>

namespace tessel_ui::form {

Response hint(Ui& ui, std::string_view icon, std::string_view text, std::optional<Colour> colour, GlyphPlace place) {
    constexpr float text_left = 17;
    constexpr float line_height = 1.45f * 11;
    const theme::Colours& c = ui.colours();
    const Colour ink = colour.value_or(c.text_muted);
    const float width = ui.available_width();
    const auto [galley, offset] = widgets::layout_with_line_height(
        ui.fonts(), markup_job(text, 11, ink, c.text_secondary, std::max(0.0f, width - text_left)), line_height);
    // Empty text is given height 0 explicitly instead of whatever height its galley reports.
    const Response box = ui.allocate({width, text.empty() ? 0 : galley->size.y}, Sense::Hover, "dialog-hint");
    // The test is widened by 8 points because an empty text leaves a box without height, while its
    // glyph is still painted with its centre 7.5 points below the top.
    if (!ui.is_rect_visible(box.rect.expand(8))) return box;
    const Painter p = ui.painter();
    const float glyph_y = place == GlyphPlace::FirstLine ? box.rect.min.y + 7.5f : box.rect.centre().y;
    p.glyph({box.rect.min.x + 6, glyph_y}, FontId{12, FontFamily::Icons}, icon, ink);
    if (!text.empty()) p.galley({box.rect.min.x + text_left, box.rect.min.y + offset}, *galley, ink);
    return box;
}

}  // namespace tessel_ui::form
