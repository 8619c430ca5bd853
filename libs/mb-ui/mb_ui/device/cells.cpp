/*
 * Fills single grid cells of the register tables from prepared rows, and defines the column widths
 * that go with them. The column numbers in the two switches are positions in the lists returned by
 * bit_columns and word_columns, so a column moved in one place must move in the other. A cell
 * function sets just what differs from the grid's defaults and leaves the rest alone.
 */
#include <mb_ui/device/cells.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>
#include <cmath>

namespace mb_ui::device {
namespace {

namespace icons = tessel_ui::icons;
using tessel_ui::widgets::GridColumn;
using tessel_ui::widgets::grid::CellGlyph;

}  // namespace

void bit_cell(const RegisterCells& cells, std::size_t r, std::size_t column, GridCell& cell) {
    // A row past the end, or one whose index has no register in the map, leaves the cell at its
    // defaults.
    if (r >= cells.rows.size()) return;
    const auto& row = cells.rows[r];
    if (row.index >= cells.map.registers.size()) return;
    const auto& reg = cells.map.registers[row.index];
    const auto& p = cells.palette;
    const bool stale = row.status.stale();
    switch (column) {
        case 0:
            cell.text = row.address;
            // The selected row keeps the grid's default text colour for its address.
            if (r != cells.selected) cell.text_colour = p.text_muted;
            break;
        case 1:
            cell.text = reg.name;
            cell.font = 0;
            break;
        case 2: {
            cell.text = row.on ? "ON" : "OFF";
            cell.font = 1;
            // A stale ON still reads ON but loses the highlight, so the good colour stands for a
            // current value alone.
            const bool lit = row.on && !stale;
            cell.text_colour = lit ? p.good : p.text_muted;
            cell.background = lit ? p.good.multiply(0.1f) : p.text.multiply(0.04f);
            break;
        }
        case 3:
            cell.text = row.raw;
            cell.text_colour = stale ? p.text_muted : p.code_function;
            break;
        default: break;
    }
}

void word_cell(const RegisterCells& cells, std::size_t r, std::size_t column, GridCell& cell) {
    if (r >= cells.rows.size()) return;
    const auto& row = cells.rows[r];
    if (row.index >= cells.map.registers.size()) return;
    const auto& reg = cells.map.registers[row.index];
    const auto& p = cells.palette;
    const bool stale = row.status.stale();
    // Null when the status carries no note; the glyph and value columns both depend on it.
    const std::string* note = row.status.note();
    switch (column) {
        case 0:
            cell.text = row.address;
            if (r != cells.selected) cell.text_colour = p.text_muted;
            break;
        case 1:
            // Staleness is tested before the note here, while the value column tests the note
            // first.
            if (stale) cell.leading = CellGlyph{std::string(icons::clock), p.text_muted};
            else if (note) cell.leading = CellGlyph{std::string(icons::ban), p.bad};
            else cell.leading = CellGlyph{std::string(icons::check_circle_2), p.good};
            break;
        case 2:
            cell.text = reg.name;
            cell.text_colour = stale ? p.text_muted : p.text;
            // The pencil needs all three: a connection that takes direct writes, a writable
            // register and the selected row.
            if (cells.direct_write && reg.writable && r == cells.selected)
                cell.trailing = CellGlyph{std::string(icons::pencil), p.text_muted};
            break;
        case 3:
            cell.text = row.type;
            if (!row.scale.empty()) cell.suffix = row.scale;
            cell.text_colour = p.text_muted;
            cell.suffix_colour = p.text_muted;
            break;
        case 4:
            cell.text = row.order;
            cell.text_colour = p.text_muted;
            break;
        case 5:
            cell.text = row.raw;
            cell.text_colour = stale ? p.text_muted : p.code_function;
            break;
        case 6:
            cell.text = row.number;
            cell.text_colour = p.text_muted;
            break;
        case value_column:
            cell.text = row.value;
            if (!row.suffix.empty()) cell.suffix = row.suffix;
            cell.suffix_colour = p.text_muted;
            // This colour by kind of value is a starting point; a note or a stale status below
            // replaces it, so those checks must come after.
            cell.text_colour = row.shown_as == ShownAs::Text    ? p.code_string
                               : row.shown_as == ShownAs::Label ? p.code_keyword
                                                                : p.code_number;
            if (note) {
                cell.text_colour = p.bad;
                cell.strike = true;
            } else if (stale) {
                cell.text_colour = p.text_muted;
            }
            break;
        case 8:
            cell.text = reg.unit;
            cell.text_colour = p.text_muted;
            break;
        default: break;
    }
}

// Example: a text 45.3 wide gives 67.3, rounded up to 68; one 40 wide gives 62 and is raised to
// 64.
float address_width(float text_width) { return std::max(64.0f, std::ceil(text_width + 22)); }

std::vector<GridColumn> bit_columns(float tcw) {
    return {
        {"addr", std::nullopt, tcw, true, false},
        {"name", std::nullopt, 200, false, true},
        {"state", std::nullopt, 90, false, false},
        {"raw", std::nullopt, 80, true, false},
    };
}

// The nine entries follow the cases of word_cell, and "value" must stay at index value_column.
std::vector<GridColumn> word_columns(float tcw) {
    // A wide address column takes its extra width from the value column first, up to 24, then from
    // this one, up to 8. The three add up to 266 until tcw passes 96: at 64 they are 64, 80 and
    // 122, at 92 they are 92, 76 and 98.
    const float dec = 80 - std::min(8.0f, std::max(0.0f, tcw - 88));
    const float value = 122 - std::min(24.0f, tcw - 64);
    return {
        {"addr", std::nullopt, tcw, true, false},
        {"", std::nullopt, 26, false, false},
        {"name", std::nullopt, 130, false, true},
        {"type", std::string("scale"), 122, false, false},
        {"order", std::nullopt, 52, false, false},
        {"raw", std::string("hex"), 88, true, false},
        {"raw", std::string("dec"), dec, true, false},
        {"value", std::nullopt, value, true, false},
        {"unit", std::nullopt, 58, false, false},
    };
}

}  // namespace mb_ui::device
