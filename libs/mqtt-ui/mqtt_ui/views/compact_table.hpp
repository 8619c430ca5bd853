// A small hand-drawn table for the detail panes' short lists (three to five columns): a header of
// 11 pt titles over 22 pt rows of styled cells, columns as wide as their widest cell within a cap,
// one filler column taking what is left, marked rows tinted red, rows optionally clickable.
#pragma once

#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mqtt_ui::views {

struct TableColumn {
    std::string title;
    float max_width = 0;  // above 0: a cap; 0: the first such column fills the width left over
    bool align_right = false;
};

using TableRow = std::vector<tessel_ui::TextJob>;
using RowMarked = std::function<bool(std::size_t row)>;

// The column widths as drawn for `available` points (what the table measures, for its tests too).
std::vector<float> compact_table_widths(tessel_ui::Fonts& fonts, std::span<const TableColumn> columns,
                                        std::span<const TableRow> rows, float available);

// Draws at the full available width; the row clicked this frame with the primary button, if any.
std::optional<std::size_t> compact_table(tessel_ui::Ui& ui, std::span<const TableColumn> columns,
                                         std::span<const TableRow> rows, const RowMarked& is_marked, bool clickable);

}  // namespace mqtt_ui::views
