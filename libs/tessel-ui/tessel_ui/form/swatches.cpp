#include <tessel_ui/form/swatches.hpp>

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
    if (text.size() != 7 || text[0] != '#' || !std::all_of(text.begin() + 1, text.end(), hex)) return std::nullopt;
    std::uint32_t rgb = 0;
    std::from_chars(text.data() + 1, text.data() + text.size(), rgb, 16);
    return Colour::rgb(rgb);
}

std::optional<std::size_t> colour_swatches(Ui& ui, std::span<const Colour> colours, std::optional<Colour> current,
                                           Colour ring_gap) {
    std::optional<std::size_t> picked;
    ui.horizontal([&](Ui& row) {
        row.set_spacing({6, 0});
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const Colour swatch = colours[i];
            const Response r = row.allocate({22, 22}, Sense::Click, "swatch:" + std::to_string(i));
            if (r.hovered) show_hand_pointer();
            if (r.clicked_or_activated()) picked = i;
            if (!r.visible) continue;
            const Painter p = row.painter();
            if (current == swatch) {
                p.rect_filled(r.rect.expand(4), 9, swatch);
                p.rect_filled(r.rect.expand(2), 7, ring_gap);
            }
            p.rect_filled(r.rect, 5, swatch);
        }
    }, CrossAlign::Start);
    return picked;
}

}  // namespace tessel_ui::form
