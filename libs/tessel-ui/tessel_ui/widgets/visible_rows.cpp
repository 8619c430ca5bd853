/*
 * Finds the rows a clip rectangle touches by two binary searches over the row tops, then runs the
 * caller's callback for just that half-open range of indices.
 */
#include <tessel_ui/widgets/visible_rows.hpp>

#include <algorithm>

namespace tessel_ui::widgets {

std::pair<std::size_t, std::size_t> RowHeights::overlapping(double from, double to) const {
    // The negated comparison also turns away a NaN bound.
    if (!(to > from) || size() == 0) return {0, 0};
    // The first row whose bottom lies below `from`, and the first whose top lies at `to` or below.
    const auto first = std::upper_bound(tops_.begin() + 1, tops_.end(), from);
    // With heights 10, 20 and 30 the tops are {0, 10, 30, 60}; a span from 10 to 30 gives a = 1
    // and b = 2, so rows that only touch its edges stay out.
    const auto end = std::lower_bound(tops_.begin(), tops_.end() - 1, to);
    const std::size_t a = std::size_t(first - (tops_.begin() + 1));
    const std::size_t b = std::size_t(end - tops_.begin());
    return {std::min(a, size()), std::max(std::min(a, size()), std::min(b, size()))};
}

void visible_rows(Ui& ui, const RowHeights& rows, const std::function<void(Ui&, std::size_t)>& row) {
    const Response area = ui.allocate({ui.available_width(), float(rows.total())}, Sense::Hover);
    if (!area.visible) return;
    const double origin = area.rect.min.y;
    const Rect clip = ui.clip_rect();
    const auto [first, end] = rows.overlapping(double(clip.min.y) - origin, double(clip.max.y) - origin);
    for (std::size_t i = first; i < end; ++i) {
        // Added in double and narrowed last, so far rows keep their place.
        const double top = origin + rows.top(i);
        const Rect cell({area.rect.min.x, float(top)}, {area.rect.max.x, float(top + rows.height(i))});
        ui.child(cell, ui.make_id(std::uint64_t(i)), [&](Ui& inner) { row(inner, i); });
    }
}

}  // namespace tessel_ui::widgets
