// The simulator's register grid: a virtual grid of 24 px rows (only the rows in view are laid out)
// with the value and params cells edited in place and the generator picked from a drop-down. It
// changes nothing but the caller's edit state; what the user did comes back in `GridReport`.
#pragma once

#include <mb_ui/simulator/edit_rules.hpp>
#include <mb_ui/views/grid_cell.hpp>

#include <mb_engine/sim/settings.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mb_ui::simulator {

// address, name, value, unit, raw (hex), generator, params.
std::vector<tessel_ui::widgets::GridColumn> register_columns();

struct GridInputs {
    std::span<const mb_core::Register> registers;
    std::span<const double> values;
    std::span<const double> base_values;  // the centre of each Noise or Sine
    std::span<const Generator> generators;
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    std::optional<std::size_t> selected;
    std::string id;  // "sim-regs" and the connection
};

// The centre the row's Noise or Sine varies around: its base value, else (a status without base
// values) its value.
double centre_of(const GridInputs& in, std::size_t row);

struct GridReport {
    std::optional<std::size_t> clicked;
    std::optional<std::size_t> edit_row;
    std::optional<GridEdit> edit;
};

// The header band (30 px) over `widths`.
void registers_header(tessel_ui::Ui& ui, std::span<const tessel_ui::widgets::GridColumn> columns,
                      std::span<const float> widths);
// The rows inside a scroll area's body.
GridReport registers_grid(tessel_ui::Ui& ui, const GridInputs& in, std::span<const float> widths,
                          std::optional<views::CellEdit>& edit);

}  // namespace mb_ui::simulator
