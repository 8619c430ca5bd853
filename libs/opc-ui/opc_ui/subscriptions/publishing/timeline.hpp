// The publish timeline: the last ten seconds of the session's publish loop in lanes, one for the
// PublishRequests sent and one per subscription with its messages (data changes sized by their
// values, keep-alives, status changes, republished messages, overflow in the warning colour).
#pragma once

#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/subscriptions/publishing/model.hpp>

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/timeline.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::subscriptions::publishing {

namespace timeline = tessel_ui::widgets::timeline;

// The axis: microseconds on a fixed origin, now at 3,600,000,000, the last 10 s shown.
inline constexpr timeline::Time axis_now = 3'600'000'000;
inline constexpr timeline::Time axis_span = 10'000'000;

// Where an instant lies on the axis; an instant after now lies at now, one older than an hour at 0.
timeline::Time axis_time(Instant at, Instant now);

struct LegendEntry {
    std::string_view label;
    timeline::Marker marker;
};

// data change, keep-alive, overflow, [republished], [status change], PublishRequest.
std::vector<LegendEntry> timeline_legend(bool status_change, bool republished);

// A lane's label: the name whole up to 14 characters, else its first 13 and "…".
std::string lane_label(std::string_view name);

struct MarkShape {
    timeline::MarkKind kind = timeline::MarkKind::Bar;
    float size = 0;
    timeline::MarkStyle style = timeline::MarkStyle::Accent;
};

MarkShape mark_of(const LaneEvent& event);
// "seq 42 · 10 values · 2 overflow · 250 ms", "keep-alive · next seq 43", "republished · …".
std::string event_tooltip(const LaneEvent& event);

// The lanes' marks inside the shown 10 s, as the widget takes them; each event's id names its
// source (lane << 32 | position in the lane, lane 0 being the requests). Marks of one shape and
// style that fall into one of the plot's `columns` pixel columns in a lane are drawn once, a bar
// at the tallest height among them: a busy session has tens of thousands of marks, and those
// add nothing to see.
struct TimelineMarks {
    std::vector<timeline::Event> events;
    bool status_change = false;  // among the lanes' 11 s, for the legend
    bool republished = false;
};
TimelineMarks timeline_marks(const PublishingModel& model, float columns);
// The same into `out`, whose lists keep their room from frame to frame.
void fill_timeline_marks(const PublishingModel& model, float columns, TimelineMarks& out);

// The header row, the legend and the timeline, as wide as the ui.
void publish_timeline(tessel_ui::Ui& ui, const PublishingModel& model, const live::ConnSnapshot& conn,
                      opc_engine::SubId own);

}  // namespace opc_ui::subscriptions::publishing
