// The colours of the Modbus pages, one set per theme, chosen each frame from the dark-mode flag.
#pragma once

#include <tessel_ui/colour.hpp>

namespace mb_ui::views {

// Holds the colours for one theme as a plain aggregate with a constant set for dark and one for
// light, and view_palette hands out a reference to one of them. Both sets are filled by position,
// so the order of the fields here decides which value each one gets: a field added or moved needs
// the same change in both lists.
struct ViewPalette {
    tessel_ui::Colour page, header_fill, border, strong, secondary, muted, accent, number, time, function, unit, green,
        amber, red, info;
};

inline constexpr ViewPalette dark_palette{
    tessel_ui::Colour::rgb(0x1E1F22), tessel_ui::Colour::rgb(0x2B2D30), tessel_ui::Colour::rgb(0x393B40),
    tessel_ui::Colour::rgb(0xDFE1E5), tessel_ui::Colour::rgb(0xB4B8BF), tessel_ui::Colour::rgb(0x959AA2),
    tessel_ui::Colour::rgb(0x3574F0), tessel_ui::Colour::rgb(0x2AACB8), tessel_ui::Colour::rgb(0x56A8F5),
    tessel_ui::Colour::rgb(0xCF8E6D), tessel_ui::Colour::rgb(0xC77DBB), tessel_ui::Colour::rgb(0x5FB865),
    tessel_ui::Colour::rgb(0xE2B45C), tessel_ui::Colour::rgb(0xE5675F), tessel_ui::Colour::rgb(0x6B9BFA)};

inline constexpr ViewPalette light_palette{
    tessel_ui::Colour::rgb(0xFFFFFF), tessel_ui::Colour::rgb(0xF7F8FA), tessel_ui::Colour::rgb(0xE4E6EB),
    tessel_ui::Colour::rgb(0x1E1F22), tessel_ui::Colour::rgb(0x4F5361), tessel_ui::Colour::rgb(0x6B6F7C),
    tessel_ui::Colour::rgb(0x3574F0), tessel_ui::Colour::rgb(0x1750EB), tessel_ui::Colour::rgb(0x00627A),
    tessel_ui::Colour::rgb(0x0033B3), tessel_ui::Colour::rgb(0x871094), tessel_ui::Colour::rgb(0x3F8F46),
    tessel_ui::Colour::rgb(0xA36B00), tessel_ui::Colour::rgb(0xC9372C), tessel_ui::Colour::rgb(0x2A63D6)};

// The reference points at a constant with static storage, so a caller may keep it without copying.
inline const ViewPalette& view_palette(bool dark) { return dark ? dark_palette : light_palette; }

}  // namespace mb_ui::views
