// The small explanatory paragraph the dialogs put under fields: a glyph at the left and 11 point
// text with markup (form/markup.hpp), every line 15.95 points high, wrapped 17 points short of the
// available width. Hover only; recorded as "dialog-hint".
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessel_ui::form {

// Where the 12 point glyph sits, 6 points in from the left: on the middle of the first line (7.5
// points down), or on the middle of the whole paragraph.
enum class GlyphPlace : std::uint8_t { FirstLine, Middle };

// Text and glyph in `colour`, else the muted text colour; code and emphasis always in the
// secondary text colour. An empty text takes no height and still shows the glyph.
Response hint(Ui& ui, std::string_view icon, std::string_view text, std::optional<Colour> colour = std::nullopt,
              GlyphPlace place = GlyphPlace::FirstLine);

}  // namespace tessel_ui::form
