// A 32 point row over the available width split into a leading field area and, 8 points after it,
// a trailing area `trailing_width` wide ending at the right edge (a field and its button, two
// fields of a pair). The leading area never goes negative.
#pragma once

#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>

namespace tessel_ui::form {

struct TrailingRow {
    Rect field;
    Rect button;
};

TrailingRow trailing_row(Ui& ui, float trailing_width);

}  // namespace tessel_ui::form
