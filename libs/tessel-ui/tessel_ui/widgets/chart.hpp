// A compact live line chart of recent samples: series over one automatically scaled value axis,
// relative-time labels, an optional legend, fill under the first series, dashed reference levels and
// a hover cross-hair with a tooltip. Shown with a revision, the value axis and the decimation to the
// plot's pixel columns are kept between frames and worked out again only when a series, the
// revision or the plot width changes; without one they are worked out every frame. A caller whose
// series slide (a live window that drops old values and appends new ones) says so per series, and
// only what the slide touched is worked out again.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel_ui::widgets::chart {

struct Series {
    std::optional<float> reference;   // a level drawn as a dashed line
    std::string_view name;
    std::span<const float> values;    // oldest first
    std::string_view unit;            // may be empty
    Colour colour;
};

struct Chart {
    std::optional<std::uint16_t> decimals;  // fraction digits of every number; none: from the tick step
    ImGuiID id = 0;                         // names the tooltip layer
    std::span<const Series> series;
    float interval = 1;                     // seconds between two samples
    float height = 120;                     // without the legend row
    bool fill = false;                      // under the first series
    bool legend = false;
};

Response show(Ui& ui, const Chart& chart);
// The same, keeping its axis and decimation under `chart.id` (not 0) while `revision`, the
// caller's count of changes to the samples of any series, and the series' spans stay the same.
Response show(Ui& ui, const Chart& chart, std::uint64_t revision);

// How a series' values relate to those it had at revision `since`: the first `dropped` of those
// went, the next `kept` stand as they were (now first), and the rest are new.
struct Slide {
    std::uint64_t since = 0;
    std::size_t dropped = 0;
    std::size_t kept = 0;
};
// The same, with one entry per series saying how its values slid since the last revision shown
// (none: they may differ anywhere); the result equals the one worked out afresh.
Response show(Ui& ui, const Chart& chart, std::uint64_t revision, std::span<const std::optional<Slide>> slides);

// Appends `value` with exactly `digits` fraction digits and a comma between groups of three integer
// digits; "—" for a value that is not finite; no minus sign when every shown digit is zero.
void format_tick(std::string& out, std::uint16_t digits, double value);

// The value axis: ticks at bottom + i × step for i = 0 … ticks.
struct ValueAxis {
    double bottom = 0;
    double top = 1;
    double step = 0.5;
    int ticks = 2;
    std::uint16_t decimals = 1;
};
ValueAxis value_axis(std::span<const Series> series, std::optional<std::uint16_t> decimals);

// The sample indexes of a series of `length` samples drawn on a plot `plot_width` points wide when
// the longest series has `longest` samples: every sample while there is room, else per bucket of
// floor(longest / width) samples the lowest and the highest (in sample order), so spikes survive;
// the first and the last sample are always kept. Non-finite samples are left out.
std::vector<std::size_t> decimate(std::span<const float> values, std::size_t longest, float plot_width);

// The samples per bucket `decimate` takes: 1 while every sample is kept.
std::size_t bucket_size(std::size_t longest, float plot_width);

// The colour of the line at `position` in a chart's series: the theme's four series colours in
// turn, so a picker's swatch and the line it stands for always match.
Colour series_colour(const theme::Colours& colours, std::size_t position);

// "now", "-{}s" or "-{}m" for a sample `k` whole seconds old.
std::string time_label(double seconds_ago);

}  // namespace tessel_ui::widgets::chart
