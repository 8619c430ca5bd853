// The value chart of a topic's detail: a value history turned into one sample per second for the
// last two minutes, and the number of decimals its axis needs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

namespace mqtt_ui::topics {

inline constexpr std::size_t chart_sample_count = 120;
using ChartSamples = std::array<float, chart_sample_count>;

// (Unix ms, value), oldest first.
using ValuePoint = std::pair<std::int64_t, double>;

// Sample i stands for now - (119 - i) s and holds the last value stamped at or before it; a value
// older than the window feeds the first sample. Samples before the first value repeat it, so the
// line starts flat instead of with a gap; an empty history gives all NaN.
ChartSamples chart_samples(std::span<const ValuePoint> history, std::int64_t now_ms);

// 0 when every sample is a whole number, else 1 (NaN and infinity count as not whole).
int chart_decimals(const ChartSamples& samples);

// The metric chips above a Sparkplug topic's chart: the list positions shown, left to right, and the
// chosen position (the first metric named `chosen`, else 0). At most four chips, as many as fit in
// `available` px given `widths`, the measured width of each of the first min(n, 4) metrics; one
// chip when fewer than two fit. A chosen metric past the shown ones takes the last slot.
struct ChipRow {
    std::vector<std::size_t> shown;
    std::size_t chosen = 0;
    friend bool operator==(const ChipRow&, const ChipRow&) = default;
};

inline constexpr std::size_t max_metric_chips = 4;

ChipRow metric_chip_row(std::span<const std::string> metrics, std::string_view chosen, std::span<const float> widths,
                        float available);

}  // namespace mqtt_ui::topics
