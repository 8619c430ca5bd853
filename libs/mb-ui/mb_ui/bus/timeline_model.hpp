// What the bus timeline hands to the timeline widget: the time window (the last 2 s, following the
// present, or the newest poll cycle with a margin), one lane for the whole bus and one per unit, and
// every logged transaction in the window split into its TX, wait and RX bars on the bus lane and on
// its unit's lane. Rebuilt from the live record each frame.
#pragma once

#include <mb_ui/bus/timing.hpp>

#include <mb_engine/model.hpp>

#include <tessel_ui/widgets/timeline.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mb_ui::bus {

struct TimelineWindow {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool follows_now = true;
    friend bool operator==(const TimelineWindow&, const TimelineWindow&) = default;
};

// The 2 s before `now_us`, or (with `last_cycle` and a non-empty log) the newest cycle: from the newest
// poll of the first enabled unit to the end of the newest transaction, with 3 % (at least 2 ms) on
// either side.
TimelineWindow timeline_window(const mb_engine::model::ConnectionModel& connection, bool last_cycle, std::uint64_t now_us);

// The widget's style of a part of a transaction.
tessel_ui::widgets::timeline::MarkStyle segment_style(SegmentKind kind);

struct TimelineLanes {
    std::vector<std::string> texts;  // the lanes' labels; the lanes point into it
    std::vector<tessel_ui::widgets::timeline::Lane> lanes;
};
// "bus" / "all units", then "unit {id}" / name per unit in unit order.
void timeline_lanes(const mb_engine::model::ConnectionModel& connection, TimelineLanes& out);

// The bars of every transaction that may show in the window, into `out` (cleared first); each bar's
// id is its transaction's index in the log.
void timeline_events(const mb_engine::model::ConnectionModel& connection, const std::optional<mb_core::LineSettings>& line,
                     const TimelineWindow& window, std::vector<tessel_ui::widgets::timeline::Event>& out);

// "unit 3 · ok · 12.5 ms (tx 0.76, wait 10.1, rx 1.65)\nRead HR 0–9 (10)".
std::string transaction_tooltip(const mb_engine::model::ConnectionModel& connection, std::size_t index,
                                const std::optional<mb_core::LineSettings>& line, mb_core::Notation notation);

}  // namespace mb_ui::bus
