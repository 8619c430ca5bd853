/*
 * Places form content in side-by-side regions whose heights are found by drawing them. Each column
 * is a child region that does not move the parent's cursor, so both can start at the same height;
 * the row then advances the parent once, past the union of what they used.
 */
#include <tessel_ui/form/columns.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace tessel_ui::form {

float column_width(float available) { return std::max(0.0f, std::floor((available - column_gap) * 0.5f)); }

Rect form_column(Ui& parent, std::string_view id, float x, float y, float width, const ColumnBody& body) {
    const Rect area({x, y}, {x + width, std::numeric_limits<float>::infinity()});
    Rect used(area.min, area.min);
    parent.child(area, parent.make_id(id), [&](Ui& column) {
        column.set_spacing(parent.spacing());
        column.set_enabled(parent.enabled());
        if (body) body(column);  // an empty body leaves the column empty
        used = column.min_rect();
    });
    return used;
}

void two_columns(Ui& ui, std::string_view id, const ColumnBody& left, const ColumnBody& right, std::optional<float> right_width) {
    two_columns(ui, id, left, right, ColumnRule{.right_width = right_width});
}

void two_columns(Ui& ui, std::string_view id, const ColumnBody& left, const ColumnBody& right, const ColumnRule& rule) {
    const float available = ui.available_width();
    const float half = std::max(0.0f, (available - rule.gap) * 0.5f);
    // In 401 points with a gap of 14, half is 193.5 and both columns become 193, leaving 1 point
    // unused at the right. A given right width of 120 is taken as it is and leaves the left column
    // 267.
    const float second = rule.right_width.value_or(rule.whole_points ? std::floor(half) : half);
    const float first = rule.right_width ? std::max(0.0f, available - rule.gap - second) : second;
    const ImVec2 at = ui.cursor();
    const std::string base(id);
    const Rect a = form_column(ui, base + ":left", at.x, at.y, first, left);
    const Rect b = form_column(ui, base + ":right", at.x + first + rule.gap, at.y, second, right);
    // Including the cursor's own point keeps the advance from going negative, whatever the columns
    // used.
    const Rect both = a.union_with(b).union_with(Rect(at, at));
    ui.advance({both.max.x - at.x, both.max.y - at.y});
}

}  // namespace tessel_ui::form
