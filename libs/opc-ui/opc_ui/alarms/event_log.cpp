/*
 * Paints the event log through the rich grid and, separately, lays out the filter's select clauses
 * as wrapping chips with hover texts. The grid half works by position: the column index of a cell
 * is cast to EventColumn and its row index picks the event. The chip half does its own layout from
 * the ui's cursor and reports the space it used at the end. A clause that carries a status is
 * treated as refused in its colour, its label and its hover text alike.
 */
#include <opc_ui/alarms/event_log.hpp>

#include <opc_ui/alarms/severity.hpp>
#include <opc_ui/views/view_texts.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::alarms {
namespace {

namespace grid = tessel_ui::widgets::rich_grid;
using tessel_ui::FontId;

constexpr FontId log_cell_font = FontId::proportional(12);
constexpr FontId mono_font = FontId::monospace(12.5f);
constexpr FontId chip_font = FontId::monospace(11);
const ImVec2 chip_padding{6, 3};
constexpr float chip_gap = 4;
constexpr float chip_radius = 4;
constexpr float chip_tint = 0.05f;

// Rows with marker 1 or 2 get a muted message in event_cell, so they stand back from the ordinary
// events.
bool is_refresh_marker(const live::EventRow& row) { return row.marker == 1 || row.marker == 2; }

}  // namespace

const std::vector<tessel_ui::widgets::GridColumn>& event_columns() {
    // Built on first use and shared by later calls. Entries stand in EventColumn order, on which
    // the cast in event_cell relies.
    static const std::vector<tessel_ui::widgets::GridColumn> columns{
        {"time", std::nullopt, 90, false, false},        {"severity", std::nullopt, 70, true, false},
        {"source", std::nullopt, 130, false, false},     {"event type", std::nullopt, 210, false, false},
        {"message", std::nullopt, 330, false, true},     {"state", std::nullopt, 220, false, false},
    };
    return columns;
}

void event_cell(tessel_ui::Ui& body, const grid::CellContext& cell, const live::EventRow& row) {
    const auto& c = body.colours();
    tessel_ui::Fonts& fonts = body.fonts();
    switch (static_cast<EventColumn>(cell.column)) {
    case EventColumn::Time: grid::cell_text(cell, fonts, format_clock(row.time_ms), mono_font, c.text_muted); return;
    case EventColumn::Severity: severity_pill(cell.painter, fonts, cell.rect, row.severity, c); return;
    case EventColumn::Source: grid::cell_text(cell, fonts, row.source_name, log_cell_font, c.text); return;
    case EventColumn::EventType: grid::cell_text(cell, fonts, row.event_type, mono_font, c.text_muted); return;
    case EventColumn::Message:
        grid::cell_text(cell, fonts, row.message, log_cell_font, is_refresh_marker(row) ? c.text_muted : c.text);
        return;
    case EventColumn::State: grid::cell_text(cell, fonts, row.state_text, log_cell_font, c.text_muted); return;
    }
}

tessel_ui::widgets::GridOutput event_log_grid(tessel_ui::Ui& ui, tessel_ui::Id grid_id,
                                              std::span<const std::shared_ptr<const live::EventRow>> rows) {
    // The rows are shared pointers and are dereferenced without a check, so the span must hold no
    // null entry. The first nullopt sits where conditions_grid passes its selected row.
    return grid::show(ui, grid_id, grid_id.with("scroll"), event_columns(), rows.size(), std::nullopt, std::nullopt, nullptr,
                      [&](tessel_ui::Ui& body, const grid::CellContext& cell) { event_cell(body, cell, *rows[cell.row]); });
}

std::string clause_text(std::size_t index, const live::FilterField& clause) {
    // The status is appended only when one is present; a clause without a status shows just its
    // index and field.
    if (clause.status) return fmt::format("{}: {} ({})", index, clause.field, *clause.status);
    return fmt::format("{}: {}", index, clause.field);
}

std::string clause_hover(const live::FilterField& clause) {
    if (clause.status) return fmt::format("{} on {}: the server refused it", clause.field, clause.type);
    return fmt::format("{} on {}", clause.field, clause.type);
}

// Places chips from left to right, moving to a new line when the next one does not fit. With a
// width of 200 and chips 90 wide and 20 high, the first starts at x 0 and the second at 94. The
// third would start at 188 and end at 278, so it goes to x 0, y 24.
void filter_clauses(tessel_ui::Ui& ui, std::span<const live::FilterField> clauses) {
    const auto& c = ui.colours();
    const float width = ui.available_width();
    const ImVec2 origin = ui.cursor();
    ImVec2 at = origin;
    float bottom = origin.y;
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        const tessel_ui::Colour colour = clauses[i].status ? c.bad : c.text_secondary;
        const auto galley = ui.fonts().layout(tessel_ui::TextJob::simple(clause_text(i, clauses[i]), chip_font, colour));
        // The text must be laid out before the chip can be placed, because its measured size
        // decides both the wrap and the rectangle.
        const ImVec2 size{galley->size.x + 2 * chip_padding.x, galley->size.y + 2 * chip_padding.y};
        // A chip that would pass the right edge starts the next line, unless it is the first of its line.
        if (at.x > origin.x && at.x + size.x > origin.x + width) at = {origin.x, bottom + chip_gap};
        const tessel_ui::Rect rect = tessel_ui::Rect::from_min_size(at, size);
        // The id is built from the clause's position, so two clauses with the same field still get
        // distinct ids.
        const tessel_ui::Response chip = ui.interact(rect, fmt::format("clause-chip-{}", i), tessel_ui::Sense::Hover);
        ui.painter().rect(rect, tessel_ui::Rounding(chip_radius), c.text.multiply(chip_tint), tessel_ui::Stroke{1, c.border});
        ui.painter().galley({rect.min.x + chip_padding.x, rect.min.y + chip_padding.y}, *galley, colour);
        tessel_ui::chrome::tooltip(chip, clause_hover(clauses[i]), tessel_ui::chrome::TooltipPlacement::below());
        // Tracks the lowest edge so far, so a new line starts below the tallest chip above it and
        // not just below the last one.
        bottom = std::max(bottom, rect.max.y);
        at.x = rect.max.x + chip_gap;
    }
    // The chips were placed by hand, so the ui is told here how much room they took. With no
    // clauses the height is 0.
    ui.advance({width, bottom - origin.y});
}

std::string where_text(std::span<const std::string> event_types) {
    // An empty list means no restriction on the type, so it gets its own sentence in place of a
    // bare "OfType".
    if (event_types.empty()) return "no where clause: every event";
    return fmt::format("OfType {}", fmt::join(event_types, " or "));
}

}  // namespace opc_ui::alarms
