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
        body(column);
        used = column.min_rect();
    });
    return used;
}

void two_columns(Ui& ui, std::string_view id, const ColumnBody& left, const ColumnBody& right, std::optional<float> right_width) {
    const float available = ui.available_width();
    const float second = right_width.value_or(column_width(available));
    const float first = right_width ? std::max(0.0f, available - column_gap - second) : second;
    const ImVec2 at = ui.cursor();
    const std::string base(id);
    const Rect a = form_column(ui, base + ":left", at.x, at.y, first, left);
    const Rect b = form_column(ui, base + ":right", at.x + first + column_gap, at.y, second, right);
    const Rect both = a.union_with(b).union_with(Rect(at, at));
    ui.advance({both.max.x - at.x, both.max.y - at.y});
}

}  // namespace tessel_ui::form
