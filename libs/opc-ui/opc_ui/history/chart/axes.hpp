// The history chart's axes: the value range it plots (widened when flat, 0..1 without one), the
// tick step and the decimals of its labels, and the ticks within the range.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace opc_ui::history::chart {

struct ValueRange {
    double min = 0;
    double max = 1;
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

// The read's range, 0..1 without one or with bounds that are not finite; a range narrower than
// 1e-9 is widened by 1 on each side.
ValueRange plotted_range(std::optional<ValueRange> read);

struct Ticks {
    double step = 1;
    std::uint16_t decimals = 0;
    std::vector<double> values;  // from the lowest multiple of the step in range upwards
};

// A step of 1, 2, 2.5, 5 or 10 times a power of ten near a third of the range; at most 20 ticks.
Ticks value_ticks(ValueRange range);

}  // namespace opc_ui::history::chart
