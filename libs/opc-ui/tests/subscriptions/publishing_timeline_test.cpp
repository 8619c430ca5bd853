// The publish timeline's parts: the legend rule, lane labels, each message's mark and tooltip,
// and the marks of the shown ten seconds.
#include "publishing_fixture.hpp"

#include <opc_ui/subscriptions/publishing/pane.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace publishing_views = opc_ui::subscriptions::publishing;
using namespace std::chrono_literals;
using publishing_views::LaneEvent;
using publishing_views::MessageKind;
using publishing_views::timeline::MarkKind;
using publishing_views::timeline::MarkStyle;

// Checks the timeline from single parts up to whole lanes. Small functions turn one message into a
// label, a shape and a tooltip; timeline_marks then lays out all messages of a model. On that way
// the model keeps 11 s, the layout shows 10 s of them, and like marks in one pixel column become
// one. The tests choose the width to steer this: 1e6 gives columns of 10 µs, where the messages
// stay apart, and 10 gives columns of 1 s.
std::vector<std::string> legend_labels(bool status_change, bool republished) {
    std::vector<std::string> out;
    for (const auto& e : publishing_views::timeline_legend(status_change, republished)) out.emplace_back(e.label);
    return out;
}

TEST(PublishTimeline, TheLegendNamesRepublishedAndStatusChangesOnlyWhenThereAreSome) {
    using L = std::vector<std::string>;
    EXPECT_EQ(legend_labels(false, false), (L{"data change", "keep-alive", "overflow", "PublishRequest"}));
    EXPECT_EQ(legend_labels(true, false), (L{"data change", "keep-alive", "overflow", "status change", "PublishRequest"}));
    EXPECT_EQ(legend_labels(false, true), (L{"data change", "keep-alive", "overflow", "republished", "PublishRequest"}));
    EXPECT_EQ(legend_labels(true, true).size(), 6u);
    // With both present, republished stands fourth, status change fifth and PublishRequest last.
    // The diamond and the Bad style are the ones mark_of gives to such messages.
    const auto legend = publishing_views::timeline_legend(true, true);
    EXPECT_EQ(legend[3].marker.kind, MarkKind::Diamond);
    EXPECT_EQ(legend[4].marker.style, MarkStyle::Bad);
    EXPECT_EQ(legend[5].marker.style, MarkStyle::TextFaint);
}

TEST(PublishTimeline, LongNamesAreCutToThirteenCharacters) {
    // The 13 characters kept include the blank after the dot; the ellipsis makes the label 14
    // long.
    EXPECT_EQ(publishing_views::lane_label("Fast trend · MotorCurrent"), "Fast trend · …");
    // A name of 14 characters stays whole, since 13 and the ellipsis would be no shorter.
    EXPECT_EQ(publishing_views::lane_label("Fourteen chars"), "Fourteen chars");
    EXPECT_EQ(publishing_views::lane_label("Fifteen chars!!"), "Fifteen chars…");
    // These are 14 characters in 18 bytes, so a count of bytes would cut the name.
    EXPECT_EQ(publishing_views::lane_label("Kühlraum·Süd·1"), "Kühlraum·Süd·1") << "characters, not bytes";
}

// An absent latency stays unset and is not made 0, because the tooltip leaves out a wait that was
// not measured.
LaneEvent lane_event(MessageKind kind, std::uint32_t seq, std::uint32_t values, std::uint32_t overflow = 0,
                     std::optional<std::chrono::milliseconds> latency = std::nullopt, bool republished = false) {
    LaneEvent e;
    e.kind = kind;
    e.sequence = seq;
    e.values = values;
    e.overflow_values = overflow;
    if (latency) e.latency = *latency;
    e.republished = republished ? 1 : 0;
    return e;
}

TEST(PublishTimeline, EachMessageHasItsMarkAndTooltip) {
    struct Case {
        LaneEvent e;
        MarkKind kind;
        float size;
        MarkStyle style;
        std::string tooltip;
    };
    // The bar heights fit 5 + 1.2 for each value: 17 for ten values and 6.2 for one. Republished
    // goes before overflow: the second case has the same 2 overflow values as the first but gets
    // an accent diamond. Shapes other than bars have size 0.
    const Case cases[] = {
        {lane_event(MessageKind::DataChange, 42, 10, 2, 250ms), MarkKind::Bar, 17, MarkStyle::Warn,
         "seq 42 · 10 values · 2 overflow · 250 ms"},
        {lane_event(MessageKind::DataChange, 42, 10, 2, 250ms, true), MarkKind::Diamond, 0, MarkStyle::Accent,
         "republished · seq 42 · 10 values · 2 overflow · 250 ms"},
        {lane_event(MessageKind::DataChange, 7, 1), MarkKind::Bar, 6.2f, MarkStyle::Accent, "seq 7 · 1 value"},
        {lane_event(MessageKind::KeepAlive, 43, 0), MarkKind::Circle, 0, MarkStyle::Muted, "keep-alive · next seq 43"},
        {lane_event(MessageKind::StatusChange, 9, 0, 0, 1200ms), MarkKind::Dot, 0, MarkStyle::Bad, "status change · seq 9 · 1200 ms"},
    };
    for (const Case& c : cases) {
        const auto shape = publishing_views::mark_of(c.e);
        EXPECT_EQ(shape.kind, c.kind) << c.tooltip;
        EXPECT_FLOAT_EQ(shape.size, c.size) << c.tooltip;
        EXPECT_EQ(shape.style, c.style) << c.tooltip;
        EXPECT_EQ(publishing_views::event_tooltip(c.e), c.tooltip);
    }
}

TEST(PublishTimeline, MarksCoverTheLastTenSecondsOnTheFixedAxis) {
    opc_ui_test::PublishRecord r;
    r.add_sub(1, 500, 500);
    r.add_sub(2, 500, 500);
    r.message(r.sub(0), 10500ms, 1, 3, 0, true);  // copied for the lane and its legend, not shown
    r.message(r.sub(0), 2s, 2, 3);
    r.message(r.sub(1), 0s, 8, 0);
    // Only the request 9 s ago gets a mark; the older one lies before the shown ten seconds.
    r.record.traffic.publish_requests = {r.now - 10500ms, r.now - 9s};
    const auto model = r.model();
    ASSERT_EQ(model.lanes[0].events.size(), 2u);
    const auto all = publishing_views::timeline_marks(model, 1e6f);
    EXPECT_TRUE(all.republished) << "the legend counts all 11 s";
    EXPECT_FALSE(all.status_change);
    const auto& marks = all.events;
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].lane, 0u);
    // The axis counts in microseconds, so 9 s are 9'000'000.
    EXPECT_EQ(marks[0].at, publishing_views::axis_now - 9'000'000);
    EXPECT_EQ(marks[1].lane, 1u);
    EXPECT_EQ(marks[1].at, publishing_views::axis_now - 2'000'000);
    // The upper 32 bits hold the model's lane index and the lower ones the message's index among
    // the copied events. That index is 1 here, because the message 10.5 s old keeps index 0
    // although it is not shown.
    EXPECT_EQ(marks[1].id, (std::uint64_t{1} << 32) | 1) << "names the lane and the message";
    EXPECT_EQ(marks[2].lane, 2u);
    EXPECT_EQ(marks[2].at, publishing_views::axis_now);
    EXPECT_EQ(publishing_views::axis_time(r.now + 1s, r.now), publishing_views::axis_now) << "a later stamp is now";
    // A stamp from before the start of the axis stops at 0.
    EXPECT_EQ(publishing_views::axis_time(r.now - std::chrono::hours(2), r.now), 0u);
}

TEST(PublishTimeline, MarksInOnePixelColumnAreDrawnOnceAtTheTallestHeight) {
    opc_ui_test::PublishRecord r;
    r.add_sub(1, 100, 100);
    r.message(r.sub(0), 4900ms, 1, 2);    // 10 columns over 10 s: the 5th back from now
    r.message(r.sub(0), 4800ms, 2, 10);   // taller, same column
    r.message(r.sub(0), 4700ms, 3, 4, 1); // overflow: its own colour
    r.message(r.sub(0), 4600ms, 4, 0);    // keep-alive: its own shape
    r.message(r.sub(0), 3500ms, 5, 1);    // the next column
    const auto marks = publishing_views::timeline_marks(r.model(), 10).events;
    // Only the bars of 2 and 10 values are merged, since they share column, shape and colour. The
    // overflow bar, the keep-alive and the message in the next column keep their own marks: five
    // messages, four marks.
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_FLOAT_EQ(marks[0].mark.size, 17);
    EXPECT_EQ(marks[0].id & 0xFFFFFFFFu, 1u) << "the tallest one's tooltip";
    EXPECT_EQ(marks[1].style, MarkStyle::Warn);
    EXPECT_EQ(marks[2].mark.kind, MarkKind::Circle);
    EXPECT_EQ(marks[3].id & 0xFFFFFFFFu, 4u);
    EXPECT_EQ(publishing_views::timeline_marks(r.model(), 1e6f).events.size(), 5u);
}

}  // namespace
