// The callout band: a full-width strip that draws attention to one statement, an icon in the
// statement's colour, an optional short title and a sentence, on a faint tint of that colour.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string_view>

namespace halvex::fusion {

enum class CalloutKind : std::uint8_t { Notice, Warning, Error };

// The kind's icon: information, warning triangle, crossed circle.
tessel_ui::icons::Glyph callout_glyph(CalloutKind kind);

struct Callout {
    CalloutKind kind = CalloutKind::Notice;
    tessel_ui::Colour colour;  // the icon's and the tint's
    std::string_view title;    // may be empty
    std::string_view body;
};

// A band across the available width: inner margins 12 left, 8 right, 4 above and below, filled with
// the colour mixed 9 % into the page background, a border line along its bottom edge. Inside, the
// icon in a 14-point square, then the title (12 medium, strong text) and, 4 points later in the same
// wrapped text, the body (12, secondary text); 8 points between the icon and the text. The band is
// recorded under "callout-band".
void callout_band(tessel_ui::Ui& ui, const Callout& callout);

}  // namespace halvex::fusion
