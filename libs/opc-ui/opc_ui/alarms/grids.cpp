/*
 * Holds the painting for both alarm tables, the filter chips, the severity pill and the count
 * label. Each table gives the rich grid a column list, a row count and a callback; the callback
 * turns the cell's position into a row and a column enum and paints that one value. Both tables
 * send their severity cells through the same pill, so a severity has the same colour and shape in
 * each. The chips and the count label are laid out directly in the ui instead. The only data that
 * outlives a call is the two static column lists.
 */
#include <opc_ui/alarms/grids.hpp>

#include <opc_ui/views/texts.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/widgets/one_line.hpp>

#include <fmt/format.h>

#include <algorithm>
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
    // Covers a value outside the enumerators, which a switch over an enum class does not rule out;
    // the result is blank text.
    return {};
}

// The bar is painted first and the pill second, both in the same cell. The bar hugs the left edge
// over the full cell height, while the pill is placed from the right edge.
void severity_cell(const grid::CellContext& cell, tessel_ui::Fonts& fonts, const live::ConditionRow& row,
                   const tessel_ui::theme::Colours& c) {
    // NotReported draws no bar: the amber mark means the server said the condition is
    // unacknowledged, not that its state is unknown.
    if (row.acked == TriState::False)
        cell.painter.rect_filled(tessel_ui::Rect{cell.rect.min, {cell.rect.min.x + unacked_bar_width, cell.rect.max.y}},
                                 tessel_ui::Rounding(0), c.warn);
    severity_pill(cell.painter, fonts, cell.rect, row.severity, c);
}

using tessel_ui::FontId;

constexpr FontId log_cell_font = FontId::proportional(12);
constexpr FontId mono_font = FontId::monospace(12.5f);
constexpr FontId chip_font = FontId::monospace(11);
const ImVec2 chip_padding{6, 3};
constexpr float chip_gap = 4;
constexpr float chip_radius = 4;
constexpr float chip_tint = 0.05f;

// Both ends of a refresh are matched, and event_cell mutes their message, since they bracket a
// refresh and do not report something that happened in the plant.
bool is_refresh_marker(const live::EventRow& row) {
    return row.marker == live::EventMarker::RefreshStart || row.marker == live::EventMarker::RefreshEnd;
}

using tessel_ui::FontFamily;
using tessel_ui::FontId;

// The text is centred in the pill, so 10 leaves 5 on each side whenever the text is wide enough to
// set the width.
constexpr float pill_text_padding = 10;  // both sides together
constexpr float pill_right_inset = 10;
constexpr float pill_radius = 3;
constexpr float pill_tint = 0.15f;
constexpr float count_gap = 4;
constexpr float count_size = 12;

}  // namespace

const std::vector<tessel_ui::widgets::GridColumn>& condition_columns() {
    // Function-local static: built on the first call, and the returned reference stays valid for
    // later frames. The entries must keep the order of ConditionColumn, since condition_cell finds
    // its value by index and not by the column's name.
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
    // Computed once because both the message and the acked cell use it. It is false for an
    // unreported AckedState, so such a row looks like an acknowledged one, apart from its blank
    // acked cell.
    const bool unacked = row.acked == TriState::False;
    // There is no default branch, so an index outside the enum paints nothing. A new column needs
    // an entry in condition_columns, an enumerator and a case here.
    switch (static_cast<ConditionColumn>(cell.column)) {
    case ConditionColumn::Severity: return severity_cell(cell, fonts, row, c);
    case ConditionColumn::Source: grid::cell_text(cell, fonts, row.source_name, cell_font, c.text); return;
    case ConditionColumn::Message:
        // Weight and colour change together: an unacknowledged message is medium and in the full
        // text colour, any other is regular and secondary.
        grid::cell_text(cell, fonts, row.message, unacked ? medium_font : cell_font, unacked ? c.text : c.text_secondary);
        return;
    case ConditionColumn::Active:
        grid::cell_text(cell, fonts, tri_text(row.active, "Active", "Inactive"), cell_font,
                        row.active == TriState::True ? c.bad : c.text_muted);
        return;
    case ConditionColumn::Acked:
        grid::cell_text(cell, fonts, tri_text(row.acked, "Acked", "Unacked"), cell_font, unacked ? c.warn : c.text_muted);
        return;
    case ConditionColumn::Confirmed:
        // Stays muted in every state, unlike the active and acked cells, so an unconfirmed
        // condition is told by its word alone.
        grid::cell_text(cell, fonts, tri_text(row.confirmed, "Confirmed", "Unconfirmed"), cell_font, c.text_muted);
        return;
    case ConditionColumn::Time: grid::cell_text(cell, fonts, views::format_clock(row.time_ms), time_font, c.text_muted); return;
    }
}

tessel_ui::widgets::GridOutput conditions_grid(tessel_ui::Ui& ui, tessel_ui::Id grid_id,
                                               std::span<const live::ConditionRow> rows, std::size_t selected) {
    // The grid id is extended with "scroll" to get a second, distinct id that still differs
    // between grids. The lambda holds references to this function's parameters and must not
    // outlive the call.
    return grid::show(ui, grid_id, grid_id.with("scroll"), condition_columns(), rows.size(), selected, std::nullopt, nullptr,
                      [&](tessel_ui::Ui& body, const grid::CellContext& cell) { condition_cell(body, cell, rows[cell.row]); });
}

const std::vector<tessel_ui::widgets::GridColumn>& event_columns() {
    // Same positional rule as for the conditions: this order is the order of EventColumn, and time
    // comes first here but last there.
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
    case EventColumn::Time: grid::cell_text(cell, fonts, views::format_clock(row.time_ms), mono_font, c.text_muted); return;
    case EventColumn::Severity: severity_pill(cell.painter, fonts, cell.rect, row.severity, c); return;
    case EventColumn::Source: grid::cell_text(cell, fonts, row.source_name, log_cell_font, c.text); return;
    case EventColumn::EventType: grid::cell_text(cell, fonts, row.event_type, mono_font, c.text_muted); return;
    case EventColumn::Message:
        // Only the message is dimmed for a refresh marker; its other cells are painted as for any
        // event.
        grid::cell_text(cell, fonts, row.message, log_cell_font, is_refresh_marker(row) ? c.text_muted : c.text);
        return;
    case EventColumn::State: grid::cell_text(cell, fonts, row.state_text, log_cell_font, c.text_muted); return;
    }
}

tessel_ui::widgets::GridOutput event_log_grid(tessel_ui::Ui& ui, tessel_ui::Id grid_id,
                                              std::span<const std::shared_ptr<const live::EventRow>> rows) {
    // The span holds shared pointers to const rows, so painting cannot alter an event. Each entry
    // must be non-null, as it is dereferenced when its cell is painted.
    return grid::show(ui, grid_id, grid_id.with("scroll"), event_columns(), rows.size(), std::nullopt, std::nullopt, nullptr,
                      [&](tessel_ui::Ui& body, const grid::CellContext& cell) { event_cell(body, cell, *rows[cell.row]); });
}

std::string clause_text(std::size_t index, const live::FilterField& clause) {
    // The index counts from 0, as the chip ids do, so clause 3 reads "3: ..." and belongs to
    // "clause-chip-3".
    if (clause.status) return fmt::format("{}: {} ({})", index, clause.field, *clause.status);
    return fmt::format("{}: {}", index, clause.field);
}

std::string clause_hover(const live::FilterField& clause) {
    if (clause.status) return fmt::format("{} on {}: the server refused it", clause.field, clause.type);
    return fmt::format("{} on {}", clause.field, clause.type);
}

void filter_clauses(tessel_ui::Ui& ui, std::span<const live::FilterField> clauses) {
    const auto& c = ui.colours();
    const float width = ui.available_width();
    const ImVec2 origin = ui.cursor();
    // `at` is the top left corner of the next chip and `bottom` the lowest edge reached so far;
    // both start at the cursor and are kept in the ui's coordinates.
    ImVec2 at = origin;
    float bottom = origin.y;
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        const tessel_ui::Colour colour = clauses[i].status ? c.bad : c.text_secondary;
        const auto galley = ui.fonts().layout(tessel_ui::TextJob::simple(clause_text(i, clauses[i]), chip_font, colour));
        // Padding counts twice, once for each side: a text of 40 by 13 gives a chip of 52 by 19.
        const ImVec2 size{galley->size.x + 2 * chip_padding.x, galley->size.y + 2 * chip_padding.y};
        // A chip that would pass the right edge starts the next line, unless it is the first of its line.
        if (at.x > origin.x && at.x + size.x > origin.x + width) at = {origin.x, bottom + chip_gap};
        const tessel_ui::Rect rect = tessel_ui::Rect::from_min_size(at, size);
        // The rectangle is registered for hover only, so a chip takes no clicks; the response is
        // kept to anchor the tooltip below it.
        const tessel_ui::Response chip = ui.interact(rect, fmt::format("clause-chip-{}", i), tessel_ui::Sense::Hover);
        ui.painter().rect(rect, tessel_ui::Rounding(chip_radius), c.text.multiply(chip_tint), tessel_ui::Stroke{1, c.border});
        ui.painter().galley({rect.min.x + chip_padding.x, rect.min.y + chip_padding.y}, *galley, colour);
        tessel_ui::chrome::tooltip(chip, clause_hover(clauses[i]), tessel_ui::chrome::TooltipPlacement::below());
        bottom = std::max(bottom, rect.max.y);
        // The gap is added even after the last chip of a line. That is harmless to the wrap test,
        // which looks at where the next chip would end.
        at.x = rect.max.x + chip_gap;
    }
    // Claims the full available width, even if the lines are shorter, and the height down to the
    // lowest chip, without a trailing gap. Without this call, later content would start at the
    // same cursor position and cover the chips.
    ui.advance({width, bottom - origin.y});
}

std::string where_text(std::span<const std::string> event_types) {
    if (event_types.empty()) return "no where clause: every event";
    // Joins with " or " between entries only, so a single type reads "OfType A" with no trailing
    // word.
    return fmt::format("OfType {}", fmt::join(event_types, " or "));
}

// Maps a severity to its colour band. The thresholds are inclusive and tested from the highest
// down, so the first match wins: 800 is bad, 799 is orange, 400 is warn and 399 is secondary.
// Testing the lowest first would put every severity from 400 up in the warn band.
tessel_ui::Colour severity_colour(std::uint16_t severity, const tessel_ui::theme::Colours& colours) {
    if (severity >= 800) return colours.bad;
    if (severity >= 600) return colours.series_2;  // the theme's orange
    if (severity >= 400) return colours.warn;
    return colours.text_secondary;
}

// Derives the fill from the band's own colour, so the background follows the text when the theme
// or the band changes.
tessel_ui::Colour pill_fill(tessel_ui::Colour band) { return band.multiply(pill_tint); }

// Fixes the right edge 10 inside the cell and lets the width grow to the left, so pills in a
// column line up on the right whatever their digits. In a cell from x 0 to 70, a text 30 wide
// needs 40 and spans x 20 to 60, unless pill_min_width is larger. Vertically the pill is centred
// on the cell.
tessel_ui::Rect pill_rect(const tessel_ui::Rect& cell, float text_width) {
    const float width = std::max(text_width + pill_text_padding, pill_min_width);
    const float right = cell.max.x - pill_right_inset;
    const float top = cell.centre().y - pill_height / 2;
    return tessel_ui::Rect{{right - width, top}, {right, top + pill_height}};
}

void severity_pill(const tessel_ui::Painter& painter, tessel_ui::Fonts& fonts, const tessel_ui::Rect& cell,
                   std::uint16_t severity, const tessel_ui::theme::Colours& colours) {
    const tessel_ui::Colour band = severity_colour(severity, colours);
    const std::string text = fmt::format("{}", severity);
    // Laid out before the pill is placed, since pill_rect needs the measured text width.
    const auto galley = fonts.layout(tessel_ui::TextJob::simple(text, FontId{11, FontFamily::MonoMedium}, band));
    const tessel_ui::Rect pill = pill_rect(cell, galley->size.x);
    painter.rect_filled(pill, tessel_ui::Rounding(pill_radius), pill_fill(band));
    // The fill is already down, so the number lands on top of it. Half the text size is taken off
    // the pill's centre because the galley is placed by its top left corner.
    painter.galley({pill.centre().x - galley->size.x / 2, pill.centre().y - galley->size.y / 2}, *galley, band);
}

// Paints the number in semibold and the noun after it in a quieter colour. The noun is used as
// given, so the caller has to choose between singular and plural.
void count_label(tessel_ui::Ui& ui, std::uint64_t count, std::string_view noun) {
    const auto& c = ui.colours();
    ui.horizontal([&](tessel_ui::Ui& row) {
        // Set before either text is painted, so that the gap between number and noun is 4 and not
        // the ui's usual spacing.
        row.set_spacing({count_gap, 0});
        tessel_ui::widgets::paint_text(row, fmt::format("{}", count), FontId{count_size, FontFamily::InterSemibold}, c.text);
        tessel_ui::widgets::paint_text(row, noun, FontId::proportional(count_size), c.text_secondary);
    });
}

}  // namespace opc_ui::alarms
