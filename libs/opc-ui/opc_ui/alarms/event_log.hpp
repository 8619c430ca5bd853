// The event log's grid, newest event first, and the chips of the event filter's select clauses,
// with the clauses the server refused in red.
#pragma once

#include <opc_ui/live/alarm_rows.hpp>

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace opc_ui::alarms {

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

}  // namespace opc_ui::alarms
