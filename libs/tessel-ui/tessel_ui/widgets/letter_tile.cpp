#include <tessel_ui/widgets/letter_tile.hpp>

#include <tessel_ui/fonts.hpp>
#include <tessel_ui/theme.hpp>

namespace tessel_ui::widgets {
namespace {

// Dark letters read on every tile colour a user can pick, in both themes.
constexpr Colour letter_colour = Colour::rgb(0x15161a);

}  // namespace

void letter_tile(const Painter& painter, const Rect& rect, Colour fill, std::string_view text, std::uint8_t variant) {
    const float radius = variant == 0 ? 4.0f : variant == 1 ? 3.0f : 2.0f;
    painter.rect_filled(rect, radius, fill);
    if (variant >= 2 || text.empty()) return;
    const FontId font = theme::semibold(variant == 0 ? 9.0f : 7.5f);
    const GalleyRef galley = painter.fonts().layout(TextJob::simple(text, font, letter_colour));
    const ImVec2 c = rect.centre();
    painter.galley({c.x - galley->size.x / 2, c.y - galley->size.y / 2}, *galley, letter_colour);
}

}  // namespace tessel_ui::widgets
