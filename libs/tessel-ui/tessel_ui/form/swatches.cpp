/*
 * Turns colour text into a colour and draws a row of clickable swatches. Both `colour_swatches`
 * overloads end in one loop that gives each colour a box, reads the click and then paints. Nothing
 * is kept between frames: the caller passes the current colour in and gets a picked index back.
 */
#include <tessel_ui/form/swatches.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/desktop.hpp>
#include <tessel_ui/painter.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

namespace tessel_ui::form {

std::optional<Colour> hex_colour(std::string_view text) {
    const auto hex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
    // The length is tested first, so `text[0]` and `begin() + 1` are there to read. Testing every
    // digit here is what lets the `from_chars` result go unread: it would otherwise stop quietly
    // at the first bad character, and six hex digits always fit in 32 bits.
    if (text.size() != 7 || text[0] != '#' || !std::all_of(text.begin() + 1, text.end(), hex)) return std::nullopt;
    std::uint32_t rgb = 0;
    std::from_chars(text.data() + 1, text.data() + text.size(), rgb, 16);
    return Colour::rgb(rgb);
}

namespace {

void paint_swatch(const Painter& p, const Rect& box, Colour colour, bool current, const SwatchLook& look) {
    if (look.shape == SwatchShape::Disc) {
        p.circle_filled(box.centre(), 9, colour);
        if (current) p.circle_stroke(box.centre(), 11, {2, look.ring});
        return;
    }
    if (current) {
        // Painted from the largest to the smallest, each covering the middle of the last; in
        // another order the ring or its gap would vanish.
        p.rect_filled(box.expand(4), 9, colour);
        p.rect_filled(box.expand(2), 7, look.ring);
    }
    p.rect_filled(box, 5, colour);
}

}  // namespace

std::optional<std::size_t> colour_swatches(Ui& ui, std::span<const Colour> colours, std::optional<Colour> current,
                                           Colour ring_gap) {
    return colour_swatches(ui, colours, current, SwatchLook{.ring = ring_gap});
}

std::optional<std::size_t> colour_swatches(Ui& ui, std::span<const Colour> colours, std::optional<Colour> current,
                                           const SwatchLook& look) {
    std::optional<std::size_t> picked;
    ui.horizontal(
        [&](Ui& row) {
            row.set_spacing({look.gap, 0});
            for (std::size_t i = 0; i < colours.size(); ++i) {
                Response r = row.allocate({22, 22}, Sense::Click, "swatch:" + std::to_string(i));
                // `names` may be shorter than `colours`; the swatches past its end get no tooltip.
                if (i < look.names.size()) r = chrome::tooltip(r, look.names[i], chrome::TooltipPlacement::above());
                if (look.shape == SwatchShape::Square && r.hovered) show_hand_pointer();
                if (r.clicked_or_activated()) picked = i;
                // An empty `current` equals no colour, so nothing is ringed; a colour listed twice
                // is ringed twice.
                if (r.visible) paint_swatch(row.painter(), r.rect, colours[i], current == colours[i], look);
            }
        },
        CrossAlign::Start);
    return picked;
}

}  // namespace tessel_ui::form
