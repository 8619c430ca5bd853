// The cells of the register table: the bit table (coils, discrete inputs) and the word table (input
// and holding registers). Each turns one prepared row and its register into the texts, glyphs and
// colours the grid paints; nothing is formatted here, so scrolling a long table costs only the
// visible cells.
#pragma once

#include <mb_ui/device/rows.hpp>

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/grid.hpp>
#include <tessel_ui/widgets/grid_types.hpp>

#include <cstddef>
#include <span>
#include <vector>

namespace mb_ui::device {

// What the cell functions read, lent for one frame.
struct RegisterCells {
    std::span<const RegisterRow> rows;
    const mb_core::Map& map;
    std::size_t selected = 0;
    const tessel_ui::theme::Colours& palette;
    bool direct_write = false;  // the connection is neither read-only nor a simulator
};

using tessel_ui::widgets::grid::GridCell;

// Fills `cell` (reset to the grid's defaults) for `row` and `column`.
void bit_cell(const RegisterCells& cells, std::size_t row, std::size_t column, GridCell& cell);
void word_cell(const RegisterCells& cells, std::size_t row, std::size_t column, GridCell& cell);

// The address column's width: the widest address text in monospace 12.5 plus 22, rounded up, at
// least 64.
float address_width(float text_width);
// The four columns of the bit table and the nine of the word table for an address column of `tcw`.
std::vector<tessel_ui::widgets::GridColumn> bit_columns(float tcw);
std::vector<tessel_ui::widgets::GridColumn> word_columns(float tcw);

inline constexpr std::size_t value_column = 7;

}  // namespace mb_ui::device
