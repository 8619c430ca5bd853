// The grid of the retained conditions: seven columns, one row per condition in the order the
// snapshot keeps them, each cell coloured by the condition's state. An unacknowledged condition
// carries an amber bar at its left edge and its message in the medium weight.
#pragma once

#include <opc_ui/live/alarm_rows.hpp>

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <cstddef>
#include <optional>
#include <span>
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

}  // namespace opc_ui::alarms
