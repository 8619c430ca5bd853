// The event log and the event filter's clause chips in the headless harness: the log's rows with
// refresh markers muted and severity pills by band, its header counting what was kept of what
// arrived, and the chips numbered from 0 with a refused clause in red and wrapped when narrow.
#include "alarms_view_fixture.hpp"

#include <opc_ui/alarms/grids.hpp>

#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

using alarms_fixture::AlarmsScreen;
namespace alarms = opc_ui::alarms;
using tessel_ui::Rect;
using tessel_ui::testing::painted_in;

constexpr float log_header = 30;
constexpr float log_row_height = 24;
constexpr float log_message_left = 500;  // time 90 + severity 70 + source 130 + event type 210

// Keeps the rows as shared pointers to const, the form event_log_grid takes them in. As the
// helpers read the last frame, `rows` must be filled before draw().
struct LogScreen {
    tessel_ui::testing::Harness harness;
    std::vector<std::shared_ptr<const opc_ui::live::EventRow>> rows;
    void draw() {
        harness.frame([&](tessel_ui::Ui& ui) { alarms::event_log_grid(ui, tessel_ui::Id::global("events-grid"), rows); });
    }
    Rect cells(std::size_t i, float left, float right) const {
        // Pulled in by 1 px at top and bottom, so row 0 is probed from 31 to 53 and whatever is
        // painted exactly on the line between two rows counts for neither.
        return Rect{{left, log_header + log_row_height * float(i) + 1}, {right, log_header + log_row_height * float(i + 1) - 1}};
    }
    std::string text(std::size_t i) const { return opc_ui_test::squeezed(harness.text_in(cells(i, 0, 1280))); }
    const tessel_ui::theme::Colours& c() { return harness.ctx().colours(); }
};

TEST(EventLog, RowsInSnapshotOrderWithRefreshMarkersMuted) {
    LogScreen s;
    // The third argument is 2 on the finished marker, 1 on the started one and 0 on ordinary
    // events. Markers and ordinary events alternate, so muting that spilled over to a neighbouring
    // row would show.
    s.rows = {alarms_fixture::event("Server", 1, 2, "ConditionRefresh finished: 1 retained conditions"),
              alarms_fixture::event("Tank T-301", 900, 0, "Tank T-301 level high", "Active · Unacked"),
              alarms_fixture::event("Server", 1, 1, "ConditionRefresh started"), alarms_fixture::event("Pump P-101", 100, 0, "Pump P-101 running")};
    s.draw();
    EXPECT_EQ(s.text(1), "09:05:07900TankT-301ExclusiveLevelAlarmTypeTankT-301levelhighActive·Unacked");
    EXPECT_EQ(s.text(3), "09:05:07100PumpP-101ExclusiveLevelAlarmTypePumpP-101running") << "an empty state leaves its cell blank";
    const auto message = [&](std::size_t i) { return s.cells(i, log_message_left + 10, log_message_left + 330); };
    // Muted must be present and the normal text colour absent: the first check alone would pass
    // for a row drawn in both.
    for (const std::size_t marker : {0u, 2u}) {
        EXPECT_TRUE(painted_in(s.harness, s.c().text_muted, message(marker))) << "row " << marker;
        EXPECT_FALSE(painted_in(s.harness, s.c().text, message(marker))) << "row " << marker;
    }
    for (const std::size_t ordinary : {1u, 3u}) EXPECT_TRUE(painted_in(s.harness, s.c().text, message(ordinary)));

    // The severity column runs from 90 to 160, after the 90 px of time; the probe begins 10 px
    // into it.
    const auto pill = [&](std::size_t i) { return s.cells(i, 100, 160); };
    EXPECT_TRUE(painted_in(s.harness, s.c().bad, pill(1))) << "900 is red";
    EXPECT_TRUE(painted_in(s.harness, s.c().text_secondary, pill(3))) << "100 is in secondary text";
    EXPECT_FALSE(painted_in(s.harness, s.c().bad, pill(3)));
}

TEST(EventLog, ClauseChipsNumberFromZeroAndMarkARefusal) {
    // The third member is empty for a clause the server accepted and carries the status name of a
    // refusal otherwise; chip text, hover text and colour all follow from it.
    const opc_ui::live::FilterField id{"EventId", "BaseEventType", std::nullopt};
    const opc_ui::live::FilterField limit{"HighLimit", "LimitAlarmType", "Bad_NodeIdUnknown"};
    EXPECT_EQ(alarms::clause_text(0, id), "0: EventId");
    EXPECT_EQ(alarms::clause_hover(id), "EventId on BaseEventType");
    // The number is whatever index the caller passes, here 2. In the drawn list below the same
    // clause is second and therefore reads "1:".
    EXPECT_EQ(alarms::clause_text(2, limit), "2: HighLimit (Bad_NodeIdUnknown)");
    EXPECT_EQ(alarms::clause_hover(limit), "HighLimit on LimitAlarmType: the server refused it");

    tessel_ui::testing::Harness h;
    const std::vector<opc_ui::live::FilterField> clauses{id, limit};
    h.frame([&](tessel_ui::Ui& ui) { alarms::filter_clauses(ui, clauses); });
    const auto& c = h.ctx().colours();
    EXPECT_TRUE(painted_in(h, c.text_secondary, h.rect("clause-chip-0")));
    EXPECT_FALSE(painted_in(h, c.bad, h.rect("clause-chip-0")));
    EXPECT_TRUE(painted_in(h, c.bad, h.rect("clause-chip-1")));
    EXPECT_EQ(opc_ui_test::squeezed(h.text_in(h.rect("clause-chip-1"))), "1:HighLimit(Bad_NodeIdUnknown)");

    // The chip's place is known only from the frame drawn above, so the pointer can be moved there
    // only now.
    const Rect chip = h.rect("clause-chip-0");
    h.move_mouse(chip.centre());
    // The tooltip does not come up at once: the pointer has to stay still over the chip for a
    // while, and these 60 frames let that time pass.
    for (int i = 0; i < 60; ++i) h.frame([&](tessel_ui::Ui& ui) { alarms::filter_clauses(ui, clauses); });
    EXPECT_EQ(h.ctx().tooltip_text(), "EventId on BaseEventType") << "the hover text once the pointer rests";
}

TEST(EventLog, ChipsWrapOntoFurtherLinesKeepingTheirWidths) {
    std::vector<opc_ui::live::FilterField> clauses;
    for (const char* name : {"EventId", "EventType", "SourceNode", "SourceName", "Time", "Message", "Severity", "ConditionName"})
        clauses.push_back({name, "BaseEventType", std::nullopt});
    tessel_ui::testing::Harness h;
    const auto draw = [&](float width) {
        h.frame([&](tessel_ui::Ui& ui) {
            // The child area sets the width the chips may use, so one harness can lay out the same
            // clauses wide and then narrow.
            ui.child(Rect{{0, 0}, {width, 400}}, [&](tessel_ui::Ui& area) { alarms::filter_clauses(area, clauses); });
        });
    };
    draw(1200);
    // Kept before the narrow draw, after which rect() reports the new layout.
    const float wide_width = h.rect("clause-chip-3").width();
    EXPECT_EQ(h.rect("clause-chip-0").min.y, h.rect("clause-chip-7").min.y) << "all on one line";
    draw(260);
    EXPECT_GT(h.rect("clause-chip-7").min.y, h.rect("clause-chip-0").min.y) << "wrapped";
    // Half a pixel of tolerance for rounding at the area's right edge.
    EXPECT_LE(h.rect("clause-chip-7").max.x, 260 + 0.5f);
    // An unchanged width shows that chips move to the next line whole instead of being squeezed.
    EXPECT_EQ(h.rect("clause-chip-3").width(), wide_width);
    // Holds only because chips 0 and 1 still share the first line at 260 px; were chip 1 wrapped,
    // its left edge would lie left of chip 0's right edge.
    EXPECT_EQ(h.rect("clause-chip-1").min.x - h.rect("clause-chip-0").max.x, 4) << "4 px apart";
}

TEST(EventLog, TheWhereClauseText) {
    // An empty type list means no restriction, so the text says so instead of leaving an "OfType"
    // with nothing after it.
    EXPECT_EQ(alarms::where_text({}), "no where clause: every event");
    const std::vector<std::string> types{"AlarmConditionType", "RefreshStartEventType"};
    EXPECT_EQ(alarms::where_text(types), "OfType AlarmConditionType or RefreshStartEventType");
}

TEST(EventLog, TheHeaderTellsWhenOlderEventsWereDropped) {
    AlarmsScreen s;
    s.state().tab = opc_ui::alarms::AlarmsTab::EventLog;
    // The view is given 200 kept events and, separately, the count of those received. With 500
    // received the header adds "the last 200 of 500"; when both are 200 the addition has to
    // vanish.
    for (int i = 0; i < 200; ++i) s.alarms.events.push_back(alarms_fixture::event("Tank T-301", 700, 0, "Tank T-301 level high"));
    s.alarms.events_received = 500;
    s.draw();
    EXPECT_TRUE(s.reads("200eventssubscription7·EventNotifieroni=2253(Server)·newestreceivedfirst·thelast200of500"))
        << s.all_text();
    s.alarms.events_received = 200;
    s.draw();
    // The line break at the end of the searched text is the point: it proves that nothing follows
    // "first" on that line.
    EXPECT_NE(s.all_text().find("200eventssubscription7·EventNotifieroni=2253(Server)·newestreceivedfirst\n"), std::string::npos)
        << s.all_text();
    EXPECT_FALSE(s.reads("thelast")) << "every event kept";
}

TEST(EventLog, NoEventsYet) {
    AlarmsScreen s;
    s.state().tab = opc_ui::alarms::AlarmsTab::EventLog;
    s.draw();
    EXPECT_TRUE(s.reads("Eventlog0")) << "the tab's badge";
    EXPECT_TRUE(s.reads("Noeventsyet"));
    // A copy, because the line breaks are taken out before the search; the sentence may be broken
    // anywhere, depending on the width.
    std::string text = s.all_text();
    std::erase(text, '\n');  // the empty state wraps its text
    EXPECT_NE(text.find("Eventsthefilterletsthroughappearhereastheserversendsthem."), std::string::npos) << text;
}

}  // namespace
