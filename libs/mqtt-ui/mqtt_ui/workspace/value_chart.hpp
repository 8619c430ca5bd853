// The value chart of a topic's detail: a value history turned into one sample per second for the
// last two minutes, and the number of decimals its axis needs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace mqtt_ui::views::topics {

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

}  // namespace mqtt_ui::views::topics
