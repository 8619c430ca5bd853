/*
 * Draws a long list of equal-height rows at a cost that follows the visible part instead of the
 * count. `row_list` reserves the outer area, lays out the full list height inside a scroll area
 * and asks `rows_in_view` which rows the clip rectangle touches. That range alone reaches the
 * caller's `rows` callback, in a child ui placed where the range's first row belongs.
 */
#include <opc_ui/address_space/row_list.hpp>

#include <tessel_ui/widgets/scroll_area.hpp>

#include <algorithm>
#include <cmath>

namespace opc_ui::address_space {

RowRange rows_in_view(float pitch, std::size_t count, float from, float to) {
    if (!(pitch > 0) || !(to > from) || count == 0) return {};
    // Pitch 20 with a span from 30 to 70 gives floor(1.5) = 1 and ceil(3.5) = 4, so rows 1 to 3.
    // Negative offsets become 0 before the cast to an unsigned type.
    const double first = std::floor(std::max(0.0, double(from)) / pitch);
    const double end = std::ceil(std::max(0.0, double(to)) / pitch);
    const std::size_t a = std::min(count, std::size_t(first));
    return {a, std::max(a, std::min(count, std::size_t(end)))};
}

void row_list(tessel_ui::Ui& ui, const char* id, float row_height, float gap, std::size_t count, float max_height,
              const std::function<void(tessel_ui::Ui&, RowRange)>& rows) {
    const float pitch = row_height + gap;
    const float height = std::max(0.0f, std::min(float(double(count) * pitch), max_height));
    const tessel_ui::Rect area = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover).rect;
    if (height <= 0) return;
    ui.child(area, ui.make_id(id), [&](tessel_ui::Ui& frame) {
        tessel_ui::widgets::scroll_area(frame, id, [&](tessel_ui::Ui& body) {
            const tessel_ui::Rect list =
                body.allocate({body.available_width(), float(double(count) * pitch)}, tessel_ui::Sense::Hover).rect;
            const tessel_ui::Rect clip = body.clip_rect();
            const RowRange range = rows_in_view(pitch, count, clip.min.y - list.min.y, clip.max.y - list.min.y);
            if (range.end == range.first) return;
            const tessel_ui::Rect shown({list.min.x, list.min.y + float(double(range.first) * pitch)},
                                        {list.max.x, list.min.y + float(double(range.end) * pitch)});
            body.child(shown, body.make_id(std::uint64_t(range.first)), [&](tessel_ui::Ui& cells) {
                cells.set_spacing({0, gap});
                rows(cells, range);
            });
        });
    });
}

}  // namespace opc_ui::address_space
