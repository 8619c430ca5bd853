/*
 * Takes one full-width row from the layout and divides it from the right edge.
 */
#include <tessel_ui/form/trailing_row.hpp>

#include <algorithm>

namespace tessel_ui::form {

TrailingRow trailing_row(Ui& ui, float trailing_width) {
    constexpr float height = 32;
    constexpr float gap = 8;
    const Rect row = ui.allocate({ui.available_width(), height}, Sense::Hover).rect;
    const float trailing_left = row.max.x - trailing_width;
    // In a row from x 0 to 300 with 100 trailing, the field ends at 192 and the button starts at
    // 200.
    return {.field = Rect(row.min, {std::max(row.min.x, trailing_left - gap), row.max.y}),
            .button = Rect({trailing_left, row.min.y}, row.max)};
}

}  // namespace tessel_ui::form
