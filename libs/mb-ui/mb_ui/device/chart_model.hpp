// What the Chart sub-tab of a device page works out before it draws: which registers can be
// plotted, the first selection of a tab, the series buffers copied from the engine's histories
// (again only when the engine's state or the selection moved, so a frame without new data copies
// nothing), the statistics of each series, the decimals of the labels and the header's texts.
#pragma once

#include <mb_engine/model.hpp>

#include <mb_core/map.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mb_ui::device::chart {

struct SeriesStats {
    double now = std::numeric_limits<double>::quiet_NaN();
    double min = std::numeric_limits<double>::quiet_NaN();
    double avg = std::numeric_limits<double>::quiet_NaN();
    double max = std::numeric_limits<double>::quiet_NaN();
};

// The chart's memory in the tab: the series buffers in selection order (oldest point first), the
// selection (none until the first frame made the default one) and the key the buffers were built for.
struct ChartState {
    std::vector<std::vector<float>> series;
    std::optional<std::vector<std::size_t>> selection;
    std::uint64_t cache_revision = 0;
    std::optional<std::vector<std::size_t>> cache_selection;
    std::uint64_t generation = 0;  // counts the rebuilds of `series`; keys the plot's decimation
    std::vector<SeriesStats> stats;       // of `series`, worked out once per generation
    std::uint64_t stats_generation = 0;
};

// The indices, in map order, of the registers that can be plotted now: numeric input and holding
// registers outside any write group with at least one value in their history and, when they list
// sentinel values, a current reading that is not invalid.
std::vector<std::size_t> chartable_registers(const mb_core::Map& map, const mb_engine::model::UnitModel& unit);

// The first chartable register and the next ones with its unit text, at most three in all.
std::vector<std::size_t> default_selection(const mb_core::Map& map, std::span<const std::size_t> chartable);

// Adds `index` at the end of the selection, or removes it when it is there.
void toggle(std::vector<std::size_t>& selection, std::size_t index);

// Copies one history into `out`, oldest first. Reads only size, indexing and iteration, so any
// container of floats the engine keeps serves.
template <class History>
void copy_history(const History& values, std::vector<float>& out) {
    out.clear();
    out.reserve(values.size());
    for (const float v : values) out.push_back(v);
}

// Makes the selection when there is none, then rebuilds the buffers when `revision` or the
// selection differ from the cache key. True when the buffers were rebuilt.
bool refresh_series(ChartState& state, std::uint64_t revision, const mb_engine::model::UnitModel& unit,
                    std::span<const std::size_t> chartable, const mb_core::Map& map);

// The last point, the smallest and largest (NaN points skipped) and the mean of the points.
SeriesStats stats_of(std::span<const float> points);

// The decimals a register's values show: 1 for an unscaled float, else the factor's decimal places
// (−log10 of it, rounded, held to 0..4) for a factor below 1, else 0.
std::uint16_t register_decimals(const mb_core::Register& reg);
// The largest of the selected registers' decimals; 1 with nothing selected.
std::uint16_t label_decimals(const mb_core::Map& map, std::span<const std::size_t> selection);

// Seconds between two points: the poll interval, at least 1 ms.
double point_step(std::uint32_t interval_ms);
// "last {} s · one point per poll" for the longest buffer.
std::string span_text(std::size_t longest, std::uint32_t interval_ms);
// The selected registers' names joined with ", ", or "No series".
std::string names_text(const mb_core::Map& map, std::span<const std::size_t> selection);
// The body of the mixed-units notice, or none when the selection holds at most one unit text.
std::optional<std::string> units_notice(const mb_core::Map& map, std::span<const std::size_t> selection);
// The level of the register named "setpoint" when exactly one register, named "temp_room", is
// selected and the setpoint has a numeric reading; none otherwise.
std::optional<float> reference_level(const mb_core::Map& map, const mb_engine::model::UnitModel& unit,
                                     std::span<const std::size_t> selection);

}  // namespace mb_ui::device::chart
