// Small drawing pieces of the write views: a laid-out text as one item, a glyph in a square, the
// spinner of a request under way, and a status line (spinner or glyph, then text).
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <string_view>

namespace mb_ui::writes {

// The 12 pt text of a write section's body.
inline constexpr tessel_ui::FontId body_font = tessel_ui::FontId::proportional(12);

// Lays `job` out, allocates its size and paints it; returns the item.
tessel_ui::Response text_item(tessel_ui::Ui& ui, const tessel_ui::TextJob& job, tessel_ui::Colour fallback);
// One line of one font and colour.
tessel_ui::Response line(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font, tessel_ui::Colour colour);
// A `side` square with one glyph of the icon family at `side` points, centred.
void glyph_box(tessel_ui::Ui& ui, std::string_view glyph, float side, tessel_ui::Colour colour);
// A turning loader glyph; asks for the next frame while drawn.
void spinner(tessel_ui::Ui& ui, float side, tessel_ui::Colour colour);

// A status line: the spinner (no glyph) or the glyph at 14 points in `lead`, 8 points, then the text
// at 12 points in `text_colour`.
void status_row(tessel_ui::Ui& ui, std::optional<std::string_view> glyph, tessel_ui::Colour lead, std::string_view text,
                tessel_ui::Colour text_colour);

}  // namespace mb_ui::writes
