// The address strip of a probe: one track per table on which every answering range is a bar at its
// place among the probed addresses, plain where the register map covers it and hatched amber where
// it does not, over an axis of addresses. The geometry is worked out apart from the painting.
#pragma once

#include <mb_ui/scan/probe_model.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mb_ui::scan::ranges {

// The colours of the probe's views, by role, for the current theme.
struct ProbePalette {
    tessel_ui::Colour page, header, border, strong, secondary, muted, accent, green, amber, teal, function;
    static ProbePalette of(const tessel_ui::theme::Colours& theme);
};

namespace strip {
inline constexpr float row_height = 16;
inline constexpr float row_gap = 6;
inline constexpr float label_width = 200;
inline constexpr float bar_half_height = 7;
inline constexpr float track_radius = 3;
inline constexpr float bar_radius = 2;
inline constexpr float hatch_spacing = 5;
inline constexpr float hatch_width = 1.5f;
inline constexpr float min_bar_width = 2;
inline constexpr float exception_inset = 6;
// Five rows (four tracks and the axis) with their gaps.
inline constexpr float height = 5 * row_height + 4 * row_gap;
}  // namespace strip

// The horizontal extent of a range's bar on a track starting at `x0`, `width` wide, for `span`
// probed addresses: at least the minimum width, cut at the track's right edge; none when the range
// starts beyond the track.
struct BarExtent {
    float x0 = 0;
    float x1 = 0;
    friend bool operator==(const BarExtent&, const BarExtent&) = default;
};
std::optional<BarExtent> bar_extent(float x0, float width, std::uint16_t span, std::uint16_t first, std::uint16_t last);

// Where the hatch lines of a bar start on its bottom edge: one bar height left of the bar, then
// every hatch spacing while left of its right end. Each rises at 45° across the bar's height.
std::vector<float> hatch_starts(const BarExtent& bar, float bar_height);

// One label of the address axis: the address, its place as a share of the span, its alignment
// (0 left, 1 centred, 2 right).
struct AxisMark {
    std::uint16_t address = 0;
    std::uint8_t alignment = 0;
    friend bool operator==(const AxisMark&, const AxisMark&) = default;
};
std::array<AxisMark, 5> axis_marks(std::uint16_t span);

// Paints the strip into five rows of `ui`. `map` decides which bars count as covered (none: every
// bar is missing from the map).
void paint_strip(tessel_ui::Ui& ui, std::span<const RangeHit> findings, const ProbePalette& palette, std::uint16_t span,
                 const mb_core::Map* map, mb_core::Notation notation);

}  // namespace mb_ui::scan::ranges
