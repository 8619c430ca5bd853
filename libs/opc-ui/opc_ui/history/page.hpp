// A page of history values as the history page shows it: each value as a point, the table's order
// (newest first, a gap line under the point that ends a gap) and the number of decimals that fits
// the range of the values.
#pragma once

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/history/series.hpp>

#include <opc_engine/engine/service_results.hpp>

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace opc_ui::history {

// The point of one returned value, at its source time, else its server time; none without either.
std::optional<HistoryPoint> point_of(const opc_core::DataValue& value);

// Every point from the last to the first, each followed by a gap line when a gap band ends at its
// time (the last such band).
std::vector<HistoryLine> table_lines(std::span<const HistoryPoint> points, const HistoryShape& shape);

// 2 - floor(log10(max - min)) kept within 0 to 4; a flat series shows whole numbers as they are
// and others with 2 decimals, as does a series with nothing to draw.
std::uint8_t shape_decimals(const HistoryShape& shape);

// Adds the page's points to the result, takes its continuation point (the one before is used up:
// the server consumed it with this read) and rebuilds the shape, the table and the decimals.
void apply_page(HistoryResult& result, const opc_engine::engine::shared::HistoryPage& page);

}  // namespace opc_ui::history
