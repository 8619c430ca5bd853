// Two fields side by side: two columns 14 points apart, filled top-down by the caller; the row
// below starts under the taller one.
#pragma once

#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>
#include <optional>
#include <string_view>

namespace tessel_ui::form {

inline constexpr float column_gap = 14;

// The width of each of two equal columns in `available` points: floor((available - 14) / 2).
float column_width(float available);

using ColumnBody = std::function<void(Ui&)>;

// A region of `parent` from (x, y), exactly `width` wide and without a bottom limit, in the
// parent's spacing and enabled state. The items inside take their ids under `id` (not under the
// region's place, so a field keeps its focus while the page scrolls). Returns the rectangle its
// items used (empty at (x, y) when the body draws nothing or is empty). The parent's cursor does
// not move.
Rect form_column(Ui& parent, std::string_view id, float x, float y, float width, const ColumnBody& body);

// The left and right columns at the cursor, under `id` + ":left" and ":right": equal, or the right
// one `right_width` wide and the left one the rest less the gap. The parent then takes the union of
// what both used.
void two_columns(Ui& ui, std::string_view id, const ColumnBody& left, const ColumnBody& right,
                 std::optional<float> right_width = std::nullopt);

// The same with another gap; equal columns are (available - gap) / 2 wide, floored to whole points
// unless `whole_points` is off.
struct ColumnRule {
    float gap = column_gap;
    bool whole_points = true;
    std::optional<float> right_width{};
};
void two_columns(Ui& ui, std::string_view id, const ColumnBody& left, const ColumnBody& right, const ColumnRule& rule);

}  // namespace tessel_ui::form
