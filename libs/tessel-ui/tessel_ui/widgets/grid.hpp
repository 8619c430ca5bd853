// The plain grid: the rich grid's look, with cells the grid draws itself from a description the
// view fills in, a context menu per row, double click on a cell and an optional pinned first column.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace tessel_ui::widgets::grid {

struct CellGlyph {
    std::string glyph;  // of the "icons" font
    Colour colour;
};

struct GridCell {
    std::string text;
    std::optional<std::string> suffix;  // drawn right after the text
    Colour text_colour;
    Colour suffix_colour;
    std::uint8_t font = 0;  // 0: monospace 12.5; 1: "mono-medium" 12.5; 2: proportional 13
    std::optional<CellGlyph> leading;
    std::optional<CellGlyph> trailing;
    std::optional<Colour> background;
    bool strike = false;  // a 1-point line through the text
};

// Fills the cell of `row` and `column`; `cell` comes in with the default colours set.
using CellFn = std::function<void(std::size_t row, std::size_t column, GridCell& cell)>;
// Draws the content of `row`'s context menu.
using ContextMenuFn = std::function<void(Ui& menu, std::size_t row)>;

GridOutput show(Ui& ui, Id grid_id, Id scroll_id, std::span<const GridColumn> columns, std::size_t rows,
                std::optional<std::size_t> selected, std::optional<std::size_t> scroll_to, bool pin_first_column,
                const CellFn& cell, const ContextMenuFn& context_menu = nullptr);

// Draws `cell` in `rect` with the column's alignment.
void cell(Ui& ui, const Painter& painter, const Rect& rect, const GridCell& cell, bool align_right);

}  // namespace tessel_ui::widgets::grid
