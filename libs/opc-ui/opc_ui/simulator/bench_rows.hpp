// The bench simulator's signal table as its panel shows it: one row per plant signal with its live
// value and how the value is produced. Read only while the simulator page is shown.
#pragma once

#include <opc_ui/live/snapshot.hpp>

#include <opc_engine/sim/control.hpp>
#include <opc_engine/sim/model.hpp>

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::simulator {

// How a signal's value is produced: "sine 1 ±0.5 / 60 s + noise 0.05", "Start and Stop", "static" ...
std::string behaviour_text(const opc_engine::sim::SignalGenerator& generator);

// A signal's value as the panel shows it: "-" for none, "true"/"false", digits for the unsigned
// types, two decimals for Float and Double.
std::string signal_value_text(const std::optional<opc_core::Value>& value);

// The row of one signal with its current value and status (none: no value, status 0).
live::BenchSignal signal_row(const opc_engine::sim::Signal& signal, const std::optional<opc_core::Value>& value,
                       std::uint32_t status);

// The rows of the running bench server's plant, in table order; empty while no server runs.
std::vector<live::BenchSignal> bench_signal_rows(const opc_engine::sim::SimControl& control);

}  // namespace opc_ui::simulator
