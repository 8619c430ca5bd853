/*
 * Draws the table of conditions by handing the rich grid a column list, a row count and a callback
 * that paints one cell at a time. The callback looks up the row by the cell's row index and picks
 * what to paint by its column index. Column list and cell painter are therefore tied together by
 * position. Nothing is kept between frames except the column list, which is built once.
 */
#include <opc_ui/alarms/conditions_grid.hpp>

#include <opc_ui/alarms/severity.hpp>
#include <opc_ui/views/view_texts.hpp>

#include <tessel_ui/font_id.hpp>

#include <string_view>

namespace opc_ui::alarms {
namespace {

namespace grid = tessel_ui::widgets::rich_grid;
using live::TriState;
using tessel_ui::FontFamily;
using tessel_ui::FontId;

constexpr float unacked_bar_width = 2;
constexpr FontId cell_font = FontId::proportional(12);
constexpr FontId medium_font{12, FontFamily::InterMedium};
constexpr FontId time_font = FontId::monospace(12.5f);

// The text of a two-state field; a field the server does not report shows nothing.
std::string_view tri_text(TriState state, std::string_view on, std::string_view off) {
    switch (state) {
    case TriState::True: return on;
    case TriState::False: return off;
    case TriState::NotReported: return {};
    }
    // Reached only if the value is none of the enumerators; it then shows nothing, like an
    // unreported field.
    return {};
}

void severity_cell(const grid::CellContext& cell, tessel_ui::Fonts& fonts, const live::ConditionRow& row,
                   const tessel_ui::theme::Colours& c) {
    // Only an explicit false draws the bar, so a condition whose AckedState is not reported is not
    // marked as waiting.
    if (row.acked == TriState::False)
        cell.painter.rect_filled(tessel_ui::Rect{cell.rect.min, {cell.rect.min.x + unacked_bar_width, cell.rect.max.y}},
                                 tessel_ui::Rounding(0), c.warn);
    severity_pill(cell.painter, fonts, cell.rect, row.severity, c);
}

}  // namespace

const std::vector<tessel_ui::widgets::GridColumn>& condition_columns() {
    // The order must match ConditionColumn, because condition_cell casts the column index straight
    // to that enum. Inserting or moving an entry here without the enum would paint values under
    // the wrong heading.
    static const std::vector<tessel_ui::widgets::GridColumn> columns{
        {"severity", std::nullopt, 70, true, false},  {"source", std::nullopt, 130, false, false},
        {"message", std::nullopt, 330, false, true},  {"active", std::nullopt, 72, false, false},
        {"acked", std::nullopt, 80, false, false},    {"confirmed", std::nullopt, 100, false, false},
        {"time", std::nullopt, 90, false, false},
    };
    return columns;
}

void condition_cell(tessel_ui::Ui& body, const grid::CellContext& cell, const live::ConditionRow& row) {
    const auto& c = body.colours();
    tessel_ui::Fonts& fonts = body.fonts();
    const bool unacked = row.acked == TriState::False;
    switch (static_cast<ConditionColumn>(cell.column)) {
    case ConditionColumn::Severity: return severity_cell(cell, fonts, row, c);
    case ConditionColumn::Source: grid::cell_text(cell, fonts, row.source_name, cell_font, c.text); return;
    case ConditionColumn::Message:
        grid::cell_text(cell, fonts, row.message, unacked ? medium_font : cell_font, unacked ? c.text : c.text_secondary);
        return;
    case ConditionColumn::Active:
        // An unreported state falls into the muted branch, but its text is empty, so the cell
        // stays blank.
        grid::cell_text(cell, fonts, tri_text(row.active, "Active", "Inactive"), cell_font,
                        row.active == TriState::True ? c.bad : c.text_muted);
        return;
    case ConditionColumn::Acked:
        grid::cell_text(cell, fonts, tri_text(row.acked, "Acked", "Unacked"), cell_font, unacked ? c.warn : c.text_muted);
        return;
    case ConditionColumn::Confirmed:
        grid::cell_text(cell, fonts, tri_text(row.confirmed, "Confirmed", "Unconfirmed"), cell_font, c.text_muted);
        return;
    case ConditionColumn::Time: grid::cell_text(cell, fonts, format_clock(row.time_ms), time_font, c.text_muted); return;
    }
}

tessel_ui::widgets::GridOutput conditions_grid(tessel_ui::Ui& ui, tessel_ui::Id grid_id,
                                               std::span<const live::ConditionRow> rows, std::size_t selected) {
    // The callback captures the parameters by reference, so it is valid only during this call.
    // Passing rows.size() as the row count is what keeps rows[cell.row] in range.
    return grid::show(ui, grid_id, grid_id.with("scroll"), condition_columns(), rows.size(), selected, std::nullopt, nullptr,
                      [&](tessel_ui::Ui& body, const grid::CellContext& cell) { condition_cell(body, cell, rows[cell.row]); });
}

}  // namespace opc_ui::alarms
