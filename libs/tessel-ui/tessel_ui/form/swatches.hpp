// The colour swatches of a connection form, one 22 x 22 point click box each. Swatch i is recorded
// as "swatch:{i}".
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tessel_ui::form {

// The colours a connection may take, in the order they are offered.
inline constexpr std::array<Colour, 8> connection_colours{
    Colour::rgb(0x4fa25a), Colour::rgb(0x3574f0), Colour::rgb(0xc9912c), Colour::rgb(0xd6453d),
    Colour::rgb(0xb4448f), Colour::rgb(0x1e9aa6), Colour::rgb(0x7b61d1), Colour::rgb(0x6e7380)};

// "#RRGGBB" (either case) as an opaque colour; none for any other text.
std::optional<Colour> hex_colour(std::string_view text);

// Squares: rounded squares 6 points apart, the one equal to the current colour ringed in its own
// colour 2 points away, the gap in `ring` (the colour behind the row), the pointing hand over them.
// Discs: discs of radius 9, the current one ringed by a 2 point circle of radius 11 in `ring`, the
// pointer left as it is.
enum class SwatchShape : std::uint8_t { Square, Disc };
struct SwatchLook {
    SwatchShape shape = SwatchShape::Square;
    float gap = 6;
    Colour ring{};
    std::span<const std::string_view> names{};  // a tooltip per swatch, when given
};

// The index of the swatch clicked or activated this frame, the ringed one included.
std::optional<std::size_t> colour_swatches(Ui& ui, std::span<const Colour> colours, std::optional<Colour> current,
                                           Colour ring_gap);
std::optional<std::size_t> colour_swatches(Ui& ui, std::span<const Colour> colours, std::optional<Colour> current,
                                           const SwatchLook& look);

}  // namespace tessel_ui::form
