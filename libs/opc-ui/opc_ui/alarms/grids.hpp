// The alarms view's two grids, conditions and event log, and the severity pill both show.
//
// The grid of the retained conditions: seven columns, one row per condition in the order the
// snapshot keeps them, each cell coloured by the condition's state. An unacknowledged condition
// carries an amber bar at its left edge and its message in the medium weight.
//
// The event log's grid, newest event first, and the chips of the event filter's select clauses,
// with the clauses the server refused in red.
//
// How the alarm tables show a severity: a number in a tinted pill whose colour tells the band
// (800 and above red, 600 to 799 orange, 400 to 599 amber, the rest secondary text), and the count
// and noun over the tables.
#pragma once

#include <opc_ui/live/alarm_rows.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::alarms {

enum class ConditionColumn : std::uint8_t { Severity, Source, Message, Active, Acked, Confirmed, Time };

const std::vector<tessel_ui::widgets::GridColumn>& condition_columns();

// One cell of a condition's row.
void condition_cell(tessel_ui::Ui& body, const tessel_ui::widgets::rich_grid::CellContext& cell,
                    const live::ConditionRow& row);

// The grid in the ui's area under `grid_id`, the `selected` row drawn selected; gives the frame's
// pointer outputs.
tessel_ui::widgets::GridOutput conditions_grid(tessel_ui::Ui& ui, tessel_ui::Id grid_id,
                                               std::span<const live::ConditionRow> rows, std::size_t selected);

enum class EventColumn : std::uint8_t { Time, Severity, Source, EventType, Message, State };

const std::vector<tessel_ui::widgets::GridColumn>& event_columns();

void event_cell(tessel_ui::Ui& body, const tessel_ui::widgets::rich_grid::CellContext& cell, const live::EventRow& row);

// The grid in the ui's area; no row is ever selected.
tessel_ui::widgets::GridOutput event_log_grid(tessel_ui::Ui& ui, tessel_ui::Id grid_id,
                                              std::span<const std::shared_ptr<const live::EventRow>> rows);

// "0: EventId", "3: HighLimit (Bad_NodeIdUnknown)"; and the hover text of the chip.
std::string clause_text(std::size_t index, const live::FilterField& clause);
std::string clause_hover(const live::FilterField& clause);

// One chip per clause, flowing left to right and wrapping, 4 px apart both ways. Chip i is
// recorded as "clause-chip-{i}".
void filter_clauses(tessel_ui::Ui& ui, std::span<const live::FilterField> clauses);

// "OfType A or B", or "no where clause: every event".
std::string where_text(std::span<const std::string> event_types);

inline constexpr float pill_height = 18;
inline constexpr float pill_min_width = 34;

// The band colour of a severity; any value 0 to 65535 falls in one of the four bands.
tessel_ui::Colour severity_colour(std::uint16_t severity, const tessel_ui::theme::Colours& colours);
// A faint tint of the band: red, green, blue and alpha each scaled to 15 %.
tessel_ui::Colour pill_fill(tessel_ui::Colour band);
// The pill of a number `text_width` wide in `cell`: at least 34 wide, 18 high, its right edge 10
// inside the cell's, centred vertically.
tessel_ui::Rect pill_rect(const tessel_ui::Rect& cell, float text_width);

// The severity in 11 px "mono-medium" in its band colour, centred in its pill.
void severity_pill(const tessel_ui::Painter& painter, tessel_ui::Fonts& fonts, const tessel_ui::Rect& cell,
                   std::uint16_t severity, const tessel_ui::theme::Colours& colours);

// "3 retained conditions": the count in 12 px "inter-semibold" and strong text, 4 px before the
// noun in secondary text.
void count_label(tessel_ui::Ui& ui, std::uint64_t count, std::string_view noun);

}  // namespace opc_ui::alarms
