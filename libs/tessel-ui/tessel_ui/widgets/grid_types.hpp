// What the two table widgets (the rich grid and the plain grid) share: their columns, the column
// width rule and the per-frame output.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessel_ui::widgets {

// Rows are a fixed height, so the visible range follows from the scroll offset by division.
inline constexpr float grid_row_height = 24;
inline constexpr float grid_header_height = 30;

struct GridColumn {
    std::string title;
    std::optional<std::string> unit;  // after the title, small and muted
    float width = 100;                // base width in points
    bool align_right = false;
    bool flex = false;                // takes a share of the spare width
};

struct GridOutput {
    std::optional<std::size_t> hovered;
    std::optional<std::size_t> clicked;             // primary click
    std::optional<std::size_t> secondary_clicked;
    std::optional<std::size_t> double_clicked;      // the row
    std::optional<std::size_t> double_clicked_column;  // plain grid: the column under the pointer
};

// The final widths for a grid `available` points wide: the spare width is shared equally by the
// flexible columns; the others keep their base widths.
std::vector<float> grid_column_widths(std::span<const GridColumn> columns, float available);

// Rows [first, end) of `rows` that intersect the viewport band [top, bottom) of the body.
struct RowRange {
    std::size_t first = 0;
    std::size_t end = 0;
};
RowRange grid_visible_rows(float top, float bottom, std::size_t rows);

}  // namespace tessel_ui::widgets
