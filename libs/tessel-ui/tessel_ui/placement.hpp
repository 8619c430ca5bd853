// Where a popup goes next to the widget it belongs to: a preferred side with one alternative when
// the preferred side lacks room on the screen. Pure geometry, tested without a window.
#pragma once

#include <tessel_ui/rect.hpp>

#include <cstdint>

namespace tessel_ui {

enum class Side : std::uint8_t { Below, Above, Right, Left };
// Along the side: aligned with the widget's start edge, centred on it, or with its end edge.
enum class Anchor : std::uint8_t { Start, Centre, End };

struct Placement {
    Side side = Side::Below;
    Anchor anchor = Anchor::Centre;
    friend constexpr bool operator==(const Placement&, const Placement&) = default;
};

// The top-left corner of a popup of `size` put at `placement` of `widget`, `gap` away from it.
ImVec2 place_at(const Rect& widget, ImVec2 size, Placement placement, float gap);

// True when the popup at that place lies on the screen along the side's axis (below and above:
// vertically; right and left: horizontally).
bool fits_on_side(const Rect& screen, const Rect& popup, Side side);

// The preferred place when it fits, else the alternative when that fits, else whichever side has
// more room; the popup is then moved into the screen where it can be (one with room on neither side
// then covers part of the widget rather than leave the screen).
Rect place_popup(const Rect& widget, ImVec2 size, Placement preferred, Placement fallback, float gap,
                 const Rect& screen);

// `pos`, the top-left corner of a box of `size`, moved in so that the box lies on the screen; a box
// larger than the screen starts at its top-left edge.
ImVec2 keep_on_screen(ImVec2 pos, ImVec2 size, const Rect& screen);

}  // namespace tessel_ui
