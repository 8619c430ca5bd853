// The notice row of the device view: a glyph that says what kind of notice it is, an optional title
// and a sentence; and the notice bar, which frames the row across a view and lays it out on one line
// from 480 points of width, top-down below.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string_view>

namespace mb_ui::writes {

struct Notice {
    std::uint8_t kind = 0;  // 0 information, 1 caution, 2 error
    tessel_ui::Colour colour;
    std::string_view title;  // empty: none
    std::string_view body;
};

// The glyph of a notice kind: info, alert-triangle, circle-x.
std::string_view notice_glyph(std::uint8_t kind);

// The row: the glyph in a 14-point square, 8 points, then title and body as one wrapped label.
void notice_row_body(tessel_ui::Ui& ui, const Notice& notice, float width);

// The row in a frame (12 points of margin left, 8 right, 4 above and below) filled with `fill`, as
// wide as the available width less 20 points; true when it was laid out on one line.
bool notice_bar(tessel_ui::Ui& ui, const Notice& notice, tessel_ui::Colour fill);

}  // namespace mb_ui::writes
