/*
 * Draws the simulator's register table and reports what the user did to it, leaving it to the
 * caller to apply that. For each cell in view, one function turns the parallel input spans into a
 * description, and the drawing loop goes by that description's kind: paint it flat, open a text
 * editor on a click, or hang a generator menu under it. The caller owns the edit state: a click on
 * a text cell stores an edit there, and while that edit is set the cell is drawn as an editor.
 * Header and rows line up because the caller passes both the same widths.
 */
#include <mb_ui/simulator/registers_grid.hpp>

#include <mb_ui/simulator/register_cells.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/pointer.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/widgets/menu_item.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <fmt/format.h>

#include <imgui.h>

#include <cmath>

namespace mb_ui::simulator {
namespace {

using tessel_ui::Rect;
using tessel_ui::Sense;
using tessel_ui::widgets::grid_row_height;

// One cell's description and how it reacts.
views::GridCell describe(const GridInputs& in, std::size_t row, std::size_t column, const tessel_ui::theme::Colours& p) {
    views::GridCell cell;
    cell.row = row;
    cell.column = column;
    cell.text_colour = p.text;
    cell.suffix_colour = p.text_muted;
    // The muted and plain text colours are set before this exit, so a row past the registers gives
    // an empty cell that can still be painted.
    if (row >= in.registers.size()) return cell;
    const auto& reg = in.registers[row];
    // The spans can be shorter than the register list, so each is tested for itself: a missing
    // value reads as 0.0 and a missing generator as a default one, and the row still draws.
    const double value = row < in.values.size() ? in.values[row] : 0.0;
    const Generator generator = row < in.generators.size() ? in.generators[row] : Generator{};
    const bool clock = clock_register(reg);
    switch (column) {
        case 0:
            cell.text = mb_core::format_address(reg.address, reg.kind, in.notation);
            cell.text_colour = p.code_number;
            break;
        case 1:
            cell.text = reg.name;
            cell.suffix = type_tag(reg);
            break;
        case value_column: {
            cell.text = sim_value_text(reg, value);
            cell.text_colour = p.code_number;
            // Only a register that is not served from the clock becomes a Text cell, the kind that
            // opens an editor on a click; a clock register shows where its value comes from
            // instead.
            if (clock) {
                cell.suffix = "host clock";
            } else {
                cell.kind = views::CellKind::Text;
                // A matching value stays editable; only its suffix and colour change.
                if (invalid_when_value(reg, value)) {
                    cell.suffix = "sentinel";
                    cell.text_colour = p.bad;
                }
            }
            break;
        }
        case 3:
            cell.text = reg.unit;
            cell.text_colour = p.text_muted;
            break;
        case 4:
            cell.text = raw_text(reg, value);
            cell.text_colour = p.text_secondary;
            break;
        case generator_column:
            if (clock) {
                cell.text = "—";
                cell.text_colour = p.text_muted;
            } else {
                // The drop-down compares its entries with this text to mark the current one, so
                // the mark depends on both using the same spelling.
                cell.text = std::string(generator_name(generator.kind));
                cell.text_colour = p.code_keyword;
                cell.kind = views::CellKind::Choice;
            }
            break;
        case params_column:
            cell.text = clock ? std::string("—") : params_text(generator, centre_of(in, row), reg);
            // Without a Text kind the cell opens no editor: a clock register takes no parameters,
            // and a fixed generator has none until another one is picked.
            if (clock || generator.kind == GeneratorKind::Fixed) {
                cell.text_colour = p.text_muted;
            } else {
                cell.text_colour = p.code_number;
                cell.kind = views::CellKind::Text;
            }
            break;
        default: break;
    }
    return cell;
}

}  // namespace

// The choice is made for each row and not for the span as a whole. With 10 values and 4 base
// values, row 3 gives its base value, row 7 its value and row 12 gives 0.
double centre_of(const GridInputs& in, std::size_t row) {
    if (row < in.base_values.size()) return in.base_values[row];
    return row < in.values.size() ? in.values[row] : 0.0;
}

// The order is tied to the switch in describe: cases 0, 1, 3 and 4 are positions in this list, and
// value_column, generator_column and params_column have to name positions 2, 5 and 6. Moving a
// column here means changing those too.
std::vector<tessel_ui::widgets::GridColumn> register_columns() {
    return {{"address", std::nullopt, 80, false, false}, {"name", std::nullopt, 230, false, false},
            {"value", std::nullopt, 200, false, true},   {"unit", std::nullopt, 52, false, false},
            {"raw", "hex", 108, false, false},           {"generator", std::nullopt, 104, false, false},
            {"params", std::nullopt, 200, false, true}};
}

void registers_header(tessel_ui::Ui& ui, std::span<const tessel_ui::widgets::GridColumn> columns,
                      std::span<const float> widths) {
    const auto& p = ui.colours();
    const auto band = ui.allocate({ui.available_width(), tessel_ui::widgets::grid_header_height}, Sense::Hover);
    const auto painter = ui.painter();
    painter.rect_filled(band.rect, 0, p.surface);
    float x = band.rect.min.x;
    // Stops at the shorter of the two spans, so a missing width drops a header cell instead of
    // reading past the end.
    for (std::size_t c = 0; c < columns.size() && c < widths.size(); ++c) {
        const Rect cell({x, band.rect.min.y}, {x + widths[c], band.rect.max.y});
        tessel_ui::widgets::rich_grid::header_cell(ui, painter, columns[c], cell);
        x += widths[c];
    }
    // Half a pixel up puts the middle of the 1 px line inside the band's last pixel row: a band
    // that ends at y = 130 gets its line at 129.5, covering 129 to 130.
    painter.hline(band.rect.min.x, band.rect.max.x, band.rect.max.y - 0.5f, {1, p.border});
}

GridReport registers_grid(tessel_ui::Ui& ui, const GridInputs& in, std::span<const float> widths,
                          std::optional<views::CellEdit>& edit) {
    GridReport report;
    const auto& p = ui.colours();
    float total = 0;
    for (float w : widths) total += w;
    const std::size_t rows = in.registers.size();
    // Space for all rows is reserved although few are drawn, because the scroll area takes its
    // range from it: 1000 rows of 24 px ask for 24000 px.
    const auto area = ui.allocate({total, float(rows) * grid_row_height}, Sense::Hover);
    const auto painter = ui.painter();
    const Rect clip = ui.clip_rect();
    const std::optional<ImVec2> pointer = tessel_ui::pointer_position();
    // Subtracting the grid's top turns the clip edges into distances down the rows. With the clip
    // starting at y = 100 and the grid scrolled up to y = -140, the view starts 240 px down, at
    // the top of row 10. The range is half open, so its end row is not drawn.
    const auto range = tessel_ui::widgets::grid_visible_rows(clip.min.y - area.rect.min.y, clip.max.y - area.rect.min.y, rows);
    for (std::size_t row = range.first; row < range.end; ++row) {
        const float top = area.rect.min.y + float(row) * grid_row_height;
        const Rect row_rect({area.rect.min.x, top}, {area.rect.min.x + total, top + grid_row_height});
        // The row's own click is taken after its cells': the first item under the pointer gets it.
        if (in.selected == row) painter.rect_filled(row_rect, 0, p.selection_soft);
        else if (pointer && clip.contains(*pointer) && row_rect.contains(*pointer))
            painter.rect_filled(row_rect, 0, p.faint);
        float x = row_rect.min.x;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const Rect cell_rect({x, top}, {x + widths[column], top + grid_row_height});
            // x moves on before a cell can be skipped; otherwise the cells to the right of a
            // hidden one would slide left.
            x += widths[column];
            if (cell_rect.max.x < clip.min.x || cell_rect.min.x > clip.max.x) continue;
            const auto cell = describe(in, row, column, p);
            // The edited cell draws the editor in place of itself and skips the painting and click
            // handling below, whether or not a commit came back in this frame.
            if (edit && edit->row == row && edit->column == column) {
                if (auto commit = views::grid_cell_editor(ui, cell_rect, edit, false)) {
                    report.edit_row = commit->row;
                    report.edit = CommittedText{commit->column, std::move(commit->text)};
                }
                continue;
            }
            // A plain cell claims no click of its own, so a click on it reaches the row's item
            // further down and still selects the row.
            if (cell.kind == views::CellKind::Plain) {
                views::paint_grid_cell(painter, cell_rect, cell, false, 0);
                continue;
            }
            // Text ids, so that a test can find the cell.
            const auto hit = ui.interact(cell_rect, fmt::format("{}-cell-{}-{}", in.id, row, column), Sense::Click);
            if (hit.hovered) painter.rect_stroke(cell_rect.shrink(1), 0, {1, p.border});
            if (cell.kind == views::CellKind::Text) {
                views::paint_grid_cell(painter, cell_rect, cell, false, 0);
                if (hit.clicked) {
                    report.clicked = row;
                    // The editor starts from the shown text without its suffix. There is one edit
                    // state for the whole grid, so this replaces an edit open in another cell.
                    edit = views::CellEdit{row, column, cell.text, false, true};
                }
                continue;
            }
            views::paint_grid_cell(painter, cell_rect, cell, false, 22);
            painter.glyph({cell_rect.max.x - 16, cell_rect.centre().y}, 12, tessel_ui::icons::chevron_down, p.text_secondary);
            if (hit.clicked) report.clicked = row;
            // The row is part of the id, so that each row opens its own menu.
            const auto menu_id = ui.make_id(fmt::format("{}-menu-{}", in.id, row));
            tessel_ui::popup::toggle(ui, hit, menu_id);
            tessel_ui::popup::show_at(ui, menu_id, {cell_rect.min.x, cell_rect.max.y}, tessel_ui::popup::frame(p),
                                      [&](tessel_ui::Ui& menu) {
                                          // An allocation without height sets the menu's least
                                          // width: a 104 px cell gives 120 - 16 = 104, a 200 px
                                          // cell gives 184.
                                          menu.allocate({std::max(120.0f, cell_rect.width()) - 16, 0}, Sense::Hover);
                                          // Only "fixed" can be picked for a row the simulator runs no generator on.
                                          const bool any = takes_generators(in.registers[row]);
                                          for (std::size_t k = 0; k < generator_names.size(); ++k) {
                                              const bool current = generator_names[k] == cell.text;
                                              const auto item = tessel_ui::widgets::menu_item(
                                                  menu, std::nullopt, generator_names[k], std::nullopt, false,
                                                  any || k == 0, current ? 1 : 0);
                                              // Picking the entry that is already current is
                                              // reported like any other choice.
                                              if (tessel_ui::popup::chosen(item)) {
                                                  report.edit_row = row;
                                                  report.edit = GeneratorChoice{k};
                                              }
                                          }
                                      });
        }
        if (ui.interact(row_rect, fmt::format("{}-row-{}", in.id, row), Sense::Click).clicked) report.clicked = row;
        // Rounding down first keeps the line sharp when scrolling leaves a row at a fraction of a
        // pixel: a bottom edge at 148.6 gives 147.5.
        painter.hline(row_rect.min.x, row_rect.max.x, std::floor(row_rect.max.y) - 0.5f, {1, p.divider});
    }
    // The column lines come after the rows, so that no row's fill covers them, and run in one
    // stroke from the first row in view to the last.
    if (range.end > range.first) {
        float x = area.rect.min.x;
        const float y0 = area.rect.min.y + float(range.first) * grid_row_height;
        const float y1 = area.rect.min.y + float(range.end) * grid_row_height;
        for (float w : widths) {
            x += w;
            painter.vline(std::floor(x) - 0.5f, y0, y1, {1, p.divider});
        }
    }
    return report;
}

}  // namespace mb_ui::simulator
