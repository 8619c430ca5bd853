/*
 * Sizes and paints a key cap around text the caller has already laid out. Painting takes its
 * rectangle from the same size function callers can use to reserve room, so the two agree.
 */
#include <tessel_ui/widgets/key_cap.hpp>

namespace tessel_ui::widgets {
namespace {

constexpr float cap_height = 18;
constexpr float cap_room = 12;  // both sides together
// Premultiplied white: all four channels are 0x59, 89 of 255, about 35% opacity.
constexpr Colour white_35 = Colour::premultiplied(0x59595959);

}  // namespace

ImVec2 key_cap_size(const Galley& text) { return {text.size.x + cap_room, cap_height}; }

void paint_key_cap(const Painter& painter, ImVec2 top_left, const Galley& text, Colour text_colour, bool on_fill,
                   const theme::Colours& colours) {
    const Rect cap = Rect::from_min_size(top_left, key_cap_size(text));
    const Colour border = on_fill ? white_35 : colours.border;
    painter.rect(cap, 4, on_fill ? transparent : colours.panel, {1, border});
    painter.hline(cap.min.x + 2, cap.max.x - 2, cap.max.y - 1.5f, {1, border});
    const ImVec2 c = cap.centre();
    painter.galley_in({c.x - text.size.x / 2, c.y - 0.5f - text.size.y / 2}, text, text_colour);
}

}  // namespace tessel_ui::widgets
