/*
 * Chooses between the side-by-side and the stacked page and, for the stacked one, cuts the area at
 * a single line that both rectangles share, so they meet without gap or overlap.
 */
#include <mqtt_ui/decoder/layout.hpp>

#include <tessel_ui/widgets/grid_types.hpp>

#include <algorithm>
#include <cmath>

namespace mqtt_ui::decoder {
namespace {

// The "Fields" section header above the list: 6 points of space and its 30-point strip.
constexpr float list_caption_height = 36;
constexpr float list_share = 0.45f;

}  // namespace

bool list_beside(float page_width) { return page_width > side_by_side_above; }

Stacked stacked(const tessel_ui::Rect& area, std::size_t rows) {
    using tessel_ui::widgets::grid_header_height;
    using tessel_ui::widgets::grid_row_height;
    const float height = std::max(area.height(), 0.0f);
    const float wanted = list_caption_height + grid_header_height + float(rows) * grid_row_height;
    // With 601 points of height the cap is 270 (270.45 rounded); a list that wants 150 gets 150.
    const float list = std::min({wanted, std::round(list_share * height), height});
    const float split = area.max.y - list;
    return {tessel_ui::Rect(area.min, {area.max.x, split}), tessel_ui::Rect({area.min.x, split}, area.max)};
}

}  // namespace mqtt_ui::decoder
