// An axis-aligned rectangle in points (ImGui's ImRect lives in imgui_internal.h, which public
// headers of the library do not include).
#pragma once

#include <imgui.h>

#include <algorithm>

namespace tessel_ui {

// Nothing reorders the corners, so a rectangle can be inverted, with max below min and a negative
// width or height. Callers detect that with empty().
struct Rect {
    ImVec2 min{0, 0};
    ImVec2 max{0, 0};

    Rect() = default;
    Rect(ImVec2 min_, ImVec2 max_) : min(min_), max(max_) {}
    static Rect from_min_size(ImVec2 min, ImVec2 size) { return {min, {min.x + size.x, min.y + size.y}}; }
    static Rect from_centre_size(ImVec2 c, ImVec2 size) {
        return {{c.x - size.x / 2, c.y - size.y / 2}, {c.x + size.x / 2, c.y + size.y / 2}};
    }

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    ImVec2 size() const { return {width(), height()}; }
    ImVec2 centre() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
    // The max edges are excluded, so a point on the edge shared by two neighbours belongs to one
    // of them only.
    bool contains(ImVec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    // Edges are included here, so a rectangle contains itself.
    bool contains(const Rect& r) const {
        return r.min.x >= min.x && r.min.y >= min.y && r.max.x <= max.x && r.max.y <= max.y;
    }
    // Strict comparisons: rectangles that merely touch do not overlap.
    bool overlaps(const Rect& r) const {
        return r.min.y < max.y && r.max.y > min.y && r.min.x < max.x && r.max.x > min.x;
    }
    // The negated form also counts a rectangle with a NaN coordinate as empty.
    bool empty() const { return !(max.x > min.x && max.y > min.y); }
    Rect expand(float d) const { return {{min.x - d, min.y - d}, {max.x + d, max.y + d}}; }
    Rect expand(float dx, float dy) const { return {{min.x - dx, min.y - dy}, {max.x + dx, max.y + dy}}; }
    // Too large a distance inverts the result: a width of 10 shrunk by 6 becomes -2.
    Rect shrink(float d) const { return expand(-d); }
    Rect translate(ImVec2 d) const { return {{min.x + d.x, min.y + d.y}, {max.x + d.x, max.y + d.y}}; }
    // Disjoint inputs give an inverted result: x ranges 0 to 10 and 20 to 30 yield 20 to 10, which
    // is empty().
    Rect intersect(const Rect& r) const {
        return {{std::max(min.x, r.min.x), std::max(min.y, r.min.y)}, {std::min(max.x, r.max.x), std::min(max.y, r.max.y)}};
    }
    // Empty inputs are not skipped, so joining with a default Rect pulls in the origin.
    Rect union_with(const Rect& r) const {
        return {{std::min(min.x, r.min.x), std::min(min.y, r.min.y)}, {std::max(max.x, r.max.x), std::max(max.y, r.max.y)}};
    }
    friend bool operator==(const Rect& a, const Rect& b) {
        return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y;
    }
};

}  // namespace tessel_ui
