// The value series of a saved recording: the filter of the Values tab, the cells of a series row,
// the hold-last resampling that feeds the chart at most 600 samples, and the series inspector.
#pragma once

#include <mqtt_ui/packets/rows.hpp>

#include <mqtt_engine/recording/library.hpp>

#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mqtt_ui::recordings {

using Series = mqtt_engine::recording::ValueSeries;

// Positions of the series whose lower-cased topic or metric holds `filter` (already lower-cased);
// every series for an empty filter. In list order.
std::vector<std::size_t> series_filter(const std::vector<Series>& series, std::string_view filter);

// topic, metric, type, values, last, min, max.
const std::array<tessel_ui::widgets::GridColumn, 7>& series_columns();
std::array<packets::RowCell, 7> series_cells(const Series& s, const tessel_ui::theme::Colours& c);

inline constexpr std::size_t max_chart_samples = 600;

struct Resampled {
    std::vector<float> samples;
    float step_s = 0.001f;      // seconds between two samples
    std::uint16_t decimals = 0; // 1 when any sample is not a whole number
};
// The points in time order resampled by holding the last value: N = points (at least 2, at most
// 600) samples spread evenly from the first point's time to the last's, one forward pass.
Resampled hold_last(std::span<const std::pair<std::int64_t, double>> points);

void series_inspector(tessel_ui::Ui& ui, const Series& s);

}  // namespace mqtt_ui::recordings
