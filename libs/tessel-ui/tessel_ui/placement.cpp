/*
 * Works out where a popup's top-left corner goes, from rectangles alone and with no stored state.
 * place_popup builds a rectangle with place_at, tests it with fits_on_side, may swap it for the
 * fallback, and passes the result through keep_on_screen, which has the final say on both axes.
 */
#include <tessel_ui/placement.hpp>

#include <algorithm>

namespace tessel_ui {
namespace {

// Works on one axis at a time. For a widget from 100 to 200 and an extent of 60, Start gives 100,
// Centre 120 and End 140. A larger extent overhangs: 140 centred starts at 80.
float along(float start, float end, float extent, Anchor anchor) {
    switch (anchor) {
    case Anchor::Start: return start;
    case Anchor::Centre: return (start + end) / 2 - extent / 2;
    case Anchor::End: return end - extent;
    }
    return start;
}

bool vertical(Side side) { return side == Side::Below || side == Side::Above; }

// Room between the widget and the screen edge on that side.
float room(const Rect& widget, const Rect& screen, Side side) {
    switch (side) {
    case Side::Below: return screen.max.y - widget.max.y;
    case Side::Above: return widget.min.y - screen.min.y;
    case Side::Right: return screen.max.x - widget.max.x;
    case Side::Left: return widget.min.x - screen.min.x;
    }
    return 0;
}

// The early return also keeps std::clamp valid, since its upper bound must not be below its lower
// one.
float clamp_into(float v, float extent, float lo, float hi) {
    if (extent >= hi - lo) return lo;  // wider than the screen: start at its edge
    return std::clamp(v, lo, hi - extent);
}

}  // namespace

ImVec2 place_at(const Rect& widget, ImVec2 size, Placement placement, float gap) {
    switch (placement.side) {
    case Side::Below: return {along(widget.min.x, widget.max.x, size.x, placement.anchor), widget.max.y + gap};
    case Side::Above:
        return {along(widget.min.x, widget.max.x, size.x, placement.anchor), widget.min.y - gap - size.y};
    case Side::Right: return {widget.max.x + gap, along(widget.min.y, widget.max.y, size.y, placement.anchor)};
    case Side::Left: return {widget.min.x - gap - size.x, along(widget.min.y, widget.max.y, size.y, placement.anchor)};
    }
    return widget.min;
}

bool fits_on_side(const Rect& screen, const Rect& popup, Side side) {
    if (vertical(side)) return popup.min.y >= screen.min.y && popup.max.y <= screen.max.y;
    return popup.min.x >= screen.min.x && popup.max.x <= screen.max.x;
}

Rect place_popup(const Rect& widget, ImVec2 size, Placement preferred, Placement fallback, float gap,
                 const Rect& screen) {
    Rect r = Rect::from_min_size(place_at(widget, size, preferred, gap), size);
    // With a screen 600 high, a widget at y 500 to 520, a popup 100 high and a gap of 4, Below
    // spans 524 to 624 and fails, while Above spans 396 to 496 and is taken. When neither fits,
    // equal room keeps the preferred side.
    if (!fits_on_side(screen, r, preferred.side)) {
        const Rect alt = Rect::from_min_size(place_at(widget, size, fallback, gap), size);
        if (fits_on_side(screen, alt, fallback.side) ||
            room(widget, screen, fallback.side) > room(widget, screen, preferred.side))
            r = alt;
    }
    // Across the side's axis the popup slides along the widget; along it, only a popup with room on
    // neither side moves, over the widget.
    return Rect::from_min_size(keep_on_screen(r.min, size, screen), size);
}

ImVec2 keep_on_screen(ImVec2 pos, ImVec2 size, const Rect& screen) {
    return {clamp_into(pos.x, size.x, screen.min.x, screen.max.x), clamp_into(pos.y, size.y, screen.min.y, screen.max.y)};
}

}  // namespace tessel_ui
