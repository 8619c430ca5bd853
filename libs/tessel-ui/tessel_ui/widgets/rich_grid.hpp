// The rich grid: a fixed header of column titles over a scrolling body of 24-point rows. The view
// owns the rows; the grid asks it to draw every visible cell and offers cell-drawing operations.
// Only the rows in view are interacted with and drawn, so a log of 100,000 rows costs a screenful.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace tessel_ui::widgets::rich_grid {

struct CellContext {
    Painter painter;     // the body's
    Id id;               // grid id + "cell" + row + column
    Rect rect;
    std::size_t row = 0;
    std::size_t column = 0;
    bool align_right = false;
};

using RowTint = std::function<std::optional<Colour>(std::size_t row)>;
// Draws one visible cell; `body` is the scrolling body's ui (for buttons in cells).
using CellFn = std::function<void(Ui& body, const CellContext& cell)>;

GridOutput show(Ui& ui, Id grid_id, Id scroll_id, std::span<const GridColumn> columns, std::size_t rows,
                std::optional<std::size_t> selected, std::optional<std::size_t> scroll_to, const RowTint& tint,
                const CellFn& cell);

// A plain text: one section in `font` and `colour`, placed as `cell_job`.
float cell_text(const CellContext& cell, Fonts& fonts, std::string_view text, FontId font, Colour colour);
// A prepared job on one line, cut with "…" at the cell width less 20; 10 points inside the left
// edge (right edge for a right-aligned column), vertically centred. Returns the drawn width.
float cell_job(const CellContext& cell, Fonts& fonts, TextJob job);
// A glyph of "icons" 12 centred 16 points from the left edge and a proportional 12 text from 27.
void icon_cell(const CellContext& cell, Fonts& fonts, std::string_view glyph, Colour glyph_colour,
               std::string_view text, Colour text_colour);
// Two texts in one font, the second right after the first in another colour.
float two_tone_cell(const CellContext& cell, Fonts& fonts, std::string_view first, Colour first_colour,
                    std::string_view second, Colour second_colour, FontId font);
// A small button inside the cell, under the cell's id + "btn".
Response button_cell(Ui& body, const CellContext& cell, std::string_view label,
                     std::optional<std::string_view> glyph = std::nullopt, bool outline = false);
// One header cell: title (and unit), elided, aligned, with its right separator.
void header_cell(Ui& ui, const Painter& painter, const GridColumn& column, const Rect& rect);

}  // namespace tessel_ui::widgets::rich_grid
