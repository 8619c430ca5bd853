// The two-line row of the side panel's plain lists (problems, recordings): a glyph at the left, a
// title, and a second line with an optional colour chip, a subtitle and an optional extra text.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <string_view>

namespace halvex::frame {

struct ListRow {
    std::optional<tessel_ui::Colour> chip;  // an 8 x 8 square at the start of the second line
    std::optional<tessel_ui::Colour> fill;  // a background over the whole row
    std::string_view glyph;
    std::string_view title;
    std::string_view subtitle;
    std::string_view extra;  // after the subtitle; empty for none
    tessel_ui::Colour glyph_colour;
    bool mono_title = false;  // file names
};

inline constexpr float list_row_height = 48.85f;

// Where the parts of the second line go, from the row's left and right edges and the measured width
// of the subtitle (11 points) and of the " · " separator. Wrap widths are never negative; a subtitle
// wider than its room is cut there and the rest follows the cut.
struct SecondLine {
    std::optional<float> chip_x;  // left edge of the chip
    float subtitle_x = 0;
    float subtitle_wrap = 0;
    std::optional<float> separator_x;  // only with both a subtitle and an extra text
    std::optional<float> extra_x;
    float extra_wrap = 0;
};
SecondLine second_line(float x0, float x1, bool chip, float subtitle_width, bool has_subtitle, bool has_extra,
                       float separator_width);

// Allocates the full available width, 48.85 points high, draws the row when it is visible (each text
// on its own line, cut with "…" where it does not fit) and
// returns its interaction (clicks, hover, secondary clicks). The id comes from the title, within the
// caller's id scope: a list whose titles may repeat draws each row in a scope of its own.
tessel_ui::Response list_row(tessel_ui::Ui& ui, const ListRow& row);

}  // namespace halvex::frame
