// The bench simulator's variable grid: one read-only row per simulated signal with its name, NodeId,
// type, current value and how the simulator produces it. A value's status shows twice: as a stripe
// at the row's left edge and in the value's style, so a faulted signal stands out when scanning.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace opc_ui::simulator {

enum class ValueTone : std::uint8_t { Good, Uncertain, Bad };

// From the status code's two highest bits.
ValueTone value_tone(std::uint32_t status);

// The node cell's stripe colour: none for a Good value.
std::optional<tessel_ui::Colour> stripe_colour(ValueTone tone, const tessel_ui::theme::Colours& c);

// The value text's style: number colour, warning italic, or error struck through at 60 %.
tessel_ui::TextFormat value_format(ValueTone tone, const tessel_ui::theme::Colours& c);

// "node", "NodeId", "type", "value" (right-aligned), "generator".
std::span<const tessel_ui::widgets::GridColumn> sim_grid_columns();

// Paints column `cell.column` of `signals[cell.row]`; a row beyond the list paints nothing.
void sim_grid_cell(tessel_ui::Ui& body, const tessel_ui::widgets::rich_grid::CellContext& cell,
                   std::span<const live::BenchSignal> signals);

// The grid "sim-grid" of the connection: header and scrolling rows. Clicks change nothing.
void sim_grid_body(tessel_ui::Ui& ui, std::string_view conn_id, std::span<const live::BenchSignal> signals);

}  // namespace opc_ui::simulator
