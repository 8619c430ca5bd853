// Callouts: a tinted card the width of the page (corner radius 6, margins 12 left and right and 9
// top and bottom, a 1 point stroke) holding a body: a 16 x 18 glyph box in the tint, 9 points, then
// a column exactly the inner width less 25 points holding the paragraph and whatever controls the
// caller adds under it.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>
#include <string_view>

namespace tessel_ui::form {

struct CardLook {
    Colour fill;
    Colour stroke;
};
// The card of a warning in `tint`: the fill `fill_share` of the tint over the panel, the stroke 35 %
// of it over the border.
CardLook tinted_card(const theme::Colours& colours, Colour tint, float fill_share = 0.09f);

using CalloutBody = std::function<void(Ui&)>;

// The card under `id`; `body` draws inside the margins, its width the inner width. The card is
// painted beneath the body once the body's height is known. Returns the card's allocation.
Response callout_card(Ui& ui, std::string_view id, const CardLook& look, const CalloutBody& body);

// The glyph box and the column (items `gap` points apart) on one row under `id`; the row takes the
// column's used height rounded to 1/32 point (at least the glyph box).
void callout_body(Ui& ui, std::string_view id, std::string_view glyph, Colour tint, float inner_width,
                  const CalloutBody& column, float gap = 6);

// The column's width for an inner width.
float callout_column_width(float inner_width);

// A paragraph with markup (form/markup.hpp) at 12 points wrapped at `width`: plain text in
// `plain`, code and emphasis in `emphasis`. Takes exactly its laid-out size.
Response callout_paragraph(Ui& ui, std::string_view text, float width, Colour plain, Colour emphasis);

}  // namespace tessel_ui::form
