// How the alarm tables show a severity: a number in a tinted pill whose colour tells the band
// (800 and above red, 600 to 799 orange, 400 to 599 amber, the rest secondary text), and the count
// and noun over the tables.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string_view>

namespace opc_ui::alarms {

inline constexpr float pill_height = 18;
inline constexpr float pill_min_width = 34;

// The band colour of a severity; any value 0 to 65535 falls in one of the four bands.
tessel_ui::Colour severity_colour(std::uint16_t severity, const tessel_ui::theme::Colours& colours);
// A faint tint of the band: red, green, blue and alpha each scaled to 15 %.
tessel_ui::Colour pill_fill(tessel_ui::Colour band);
// The pill of a number `text_width` wide in `cell`: at least 34 wide, 18 high, its right edge 10
// inside the cell's, centred vertically.
tessel_ui::Rect pill_rect(const tessel_ui::Rect& cell, float text_width);

// The severity in 11 px "mono-medium" in its band colour, centred in its pill.
void severity_pill(const tessel_ui::Painter& painter, tessel_ui::Fonts& fonts, const tessel_ui::Rect& cell,
                   std::uint16_t severity, const tessel_ui::theme::Colours& colours);

// "3 retained conditions": the count in 12 px "inter-semibold" and strong text, 4 px before the
// noun in secondary text.
void count_label(tessel_ui::Ui& ui, std::uint64_t count, std::string_view noun);

}  // namespace opc_ui::alarms
