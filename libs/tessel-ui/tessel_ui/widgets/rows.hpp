// Simple list rows: the key-value row of structured values, the status item (glyph and label in a
// status tone) and the choice row of the connection chooser.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessel_ui::widgets {

// "key: value" in monospace, indented by `depth` (16 points a level, 26 at depth 0), wrapped, with
// an optional small note right-aligned. At least 24 points high; a faint fill under the pointer.
Response value_row(Ui& ui, std::uint32_t depth, std::string_view key, std::string_view value, Colour value_colour,
                   std::optional<std::string_view> note);

// What a value row without a note needs to be given its height without being laid out: its text's
// width on one line (infinity when the text holds a line break), measured once per text and font
// set; and the row's height at the ui's available width from that width, laying the text out only
// when it does not fit on one line.
float value_row_line_width(Fonts& fonts, std::string_view key, std::string_view value);
float value_row_height(Ui& ui, std::uint32_t depth, std::string_view key, std::string_view value, float line_width);

// The tone's glyph in its colour and an optional label, 16 points high.
Response status_item(Ui& ui, theme::Tone tone, std::optional<std::string_view> label);

// A chooser row: the connection's chip, its title and a hint, highlighted like a menu row, with a
// `good` dot when it is the current one. At least 278 points wide. The id comes from the title, within
// the caller's id scope: a list whose titles may repeat draws each row in a scope of its own.
Response choice_row(Ui& ui, Colour chip_colour, std::string_view chip_text, std::string_view title,
                    std::string_view hint, bool current);

}  // namespace tessel_ui::widgets
