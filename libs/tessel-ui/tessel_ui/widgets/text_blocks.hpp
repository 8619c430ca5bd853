// Non-interactive text blocks: paragraphs, muted notes, the empty-state placeholder, section headers
// and separators. Each allocates its space, paints and returns the (hover only) interaction.
#pragma once

#include <tessel_ui/fonts.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <string_view>

namespace tessel_ui::widgets {

// Wrapped at the available width, at a line height of 1.45 x the font size.
Response paragraph(Ui& ui, std::string_view text, FontId font, Colour colour);

struct NoteLayout {
    GalleyRef text;
    float offset = 0;      // moves the text down within its lines
    float box_height = 0;  // the text plus 9 points above and 8 below
};

// A small note (proportional 11 in the theme's `text_muted`) for callers that draw its box.
NoteLayout note_layout(Fonts& fonts, bool dark, std::string_view text, float width);

// A muted paragraph inset 12 points at the sides and 10 at the top and bottom.
Response muted_note(Ui& ui, std::string_view text);

// The placeholder of a view with nothing to show: an icon disc, a title and a short body, centred
// in all the remaining area. Returns the rectangle its content covers (to place action chips under
// it); empty when it is out of view.
Rect empty_state(Ui& ui, std::string_view icon, std::string_view title, std::string_view body);

// A 30-point header row with a divider line above it (unless `flush`, which also drops the 6
// points of space before it).
Response section_header(Ui& ui, std::string_view title, std::optional<std::string_view> hint, bool flush);

// A 9-point row with a line across its middle, reaching 4 points past the area on both sides.
void separator(Ui& ui);

}  // namespace tessel_ui::widgets
