// Events on a time axis in horizontal lanes: instants as small marks, spans as bars, a grid of time
// ticks, lane labels on the left and the selected event outlined. Reports the event under the
// pointer and the clicked one, shows an event's tooltip and, when allowed, zooms and pans the time
// window. The caller owns the window and applies the one the widget returns; the widget keeps only
// the thinned marks of events that carry a revision.
#pragma once

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/colour.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel_ui::widgets::timeline {

// Microseconds on the caller's clock.
using Time = std::uint64_t;

enum class MarkKind : std::uint8_t { Tick = 0, Bar = 1, Circle = 2, Dot = 3, Diamond = 4 };

enum class MarkStyle : std::uint8_t {
    Accent = 0,
    AccentFaint = 1,
    AccentSoft = 2,
    Good = 3,
    Warn = 4,
    Bad = 5,
    Muted = 6,
    TextFaint = 7,
    HatchedBad = 8,
    HatchedMuted = 9,
};

struct TimelineStyle {
    bool labels_below = true;
    float label_gap = 5;
    float label_width = 150;
    float right_margin = 8;
    float top_margin = 4;
    float lane_height = 26;
    float lane_inset_top = 0;
    float lane_inset_bottom = 2;
    float span_inset = 4;
    float axis_height = 22;
    float sublabel_x = 56;
    bool full_width_lanes = true;
    bool axis_over_lanes = false;
    bool edge_line = false;
};

struct Window {
    Time start = 0;
    Time end = 0;
    bool live = false;        // follows the newest data; automatic labels count back from the end
    std::uint64_t extra = 0;  // the caller's own settings, handed back unchanged
    friend bool operator==(const Window&, const Window&) = default;
};

struct Lane {
    std::optional<float> sublabel_x;
    std::optional<Colour> colour;   // a 2-point bar at the left edge
    std::string_view label;
    std::string_view sublabel;
    bool highlight = false;
};

struct Mark {
    bool span = false;             // a bar from the event's `at` to `end`; else an instant
    MarkKind kind = MarkKind::Tick;
    float size = 0;                // bar instants: height
    Time end = 0;                  // spans: end
    static Mark instant(MarkKind kind, float size = 0) { return {false, kind, size, 0}; }
    static Mark until(Time end) { return {true, MarkKind::Tick, 0, end}; }
};

struct Event {
    Mark mark;
    Time at = 0;
    std::optional<std::string_view> tooltip;
    std::uint64_t id = 0;          // consecutive spans with one id in one lane form one group
    std::size_t lane = 0;
    MarkStyle style = MarkStyle::Accent;
};

struct Tick {
    std::string label;
    Time at = 0;
};

struct Timeline {
    std::optional<std::uint64_t> selected;
    TimelineStyle style;
    Window window;
    chrome::TooltipPlacement tooltip = chrome::TooltipPlacement::below();
    std::span<const Lane> lanes;
    std::span<const Event> events;
    std::optional<std::span<const Tick>> ticks;   // none: the widget makes its own
    bool interactive = false;
};

struct TimelineResponse {
    std::optional<std::uint64_t> hovered;
    std::optional<std::uint64_t> clicked;
    std::optional<Window> window;   // only when the user zoomed or panned
    Response response;
};

// A legend entry's sample: a span bar or an instant mark.
struct Marker {
    bool span = false;
    MarkKind kind = MarkKind::Tick;
    MarkStyle style = MarkStyle::Accent;
};

TimelineResponse show(Ui& ui, const Timeline& timeline);
// The same, keeping under `id` (not 0) between frames which marks the events leave visible after
// the pixel-column thinning, worked out again only when the events' span, `revision` (the caller's
// count of changes to them), the window, the plot's place or the selection change.
TimelineResponse show(Ui& ui, const Timeline& timeline, ImGuiID id, std::uint64_t revision);
Response legend_item(Ui& ui, const Marker& marker, std::string_view label);

// The automatic tick step in milliseconds for a window of `span_ms`: the first of the fixed steps
// with at most 9 steps in the window, so a frame never draws more than ten automatic ticks.
std::uint64_t tick_step_ms(double span_ms);
// The automatic ticks of a window, oldest first.
std::vector<Tick> auto_ticks(const Window& window);

// The window after a zoom by `zoom` around the pointer (`fraction` of the plot width from its left
// edge) and a pan of `pan_fraction` plot widths. Zooming in stops at 100 µs; zooming out stops at
// `max_span` (the extent of the data) or the current span when that is wider; panning stops at 0.
Window zoom_pan(const Window& window, double fraction, double zoom, double pan_fraction, Time max_span);

}  // namespace tessel_ui::widgets::timeline
