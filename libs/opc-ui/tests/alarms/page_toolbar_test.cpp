// The alarms view's toolbar, notices and tab bodies in the headless harness: the tab badges, the
// Event filter strip, ConditionRefresh only while it can be sent, the notice of a refused
// subscription before the one of a failed refresh, the refresh status and the counts, the empty
// states, the toggles turning into glyphs and then the tabs compact in a narrow view, the selection by click and arrow keys.
#include "alarms_view_fixture.hpp"

#include <opc_ui/alarms/page.hpp>

#include <tessel_ui/keys.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using alarms_fixture::AlarmsScreen;
namespace alarms = opc_ui::alarms;
using opc_ui::action::AlarmAction;

// True when the queue holds one action and that action is a Refresh for "plc". The size check
// comes first because front() needs a non-empty list. The two get_if steps pass null along, so
// another kind of action gives false instead of an exception.
bool queued_refresh(const AlarmsScreen& s) {
    if (s.actions.size() != 1) return false;
    const auto* alarm = std::get_if<AlarmAction>(&s.actions.front());
    const auto* refresh = alarm ? std::get_if<AlarmAction::Refresh>(&alarm->step) : nullptr;
    return refresh && refresh->conn == "plc";
}

// The expected strings are written without spaces: "Event log" with its count of 1 is matched as
// "Eventlog1". Texts that stand next to each other run together, so one string checks both wording
// and order.
TEST(AlarmsViewToolbar, TheTabsCountTheConditionsAndEventsAndSwitch) {
    AlarmsScreen s;
    s.alarms.events = {alarms_fixture::event("Tank T-301", 850, 0, "Tank T-301 level high")};
    s.draw();
    EXPECT_TRUE(s.reads("Conditions4Eventlog1EventfilterConditionRefresh")) << s.all_text();
    EXPECT_TRUE(s.reads("4retainedconditions1unacknowledged·2active")) << "the quiet server's states count in neither";
    // The tabs end 4 px before the Event filter toggle; "Event log" is the last of them.
    const tessel_ui::Rect filter = s.harness.rect("Event filter");
    // Aims 24 px left of the toggle: 4 px for the gap, then 20 px into the last tab. A tab added
    // after "Event log", or a wider gap, would make this click hit something else.
    s.click({filter.min.x - 4 - 20, filter.centre().y});
    s.draw();
    EXPECT_EQ(s.state().tab, alarms::AlarmsTab::EventLog);
    EXPECT_TRUE(s.reads("1eventssubscription7")) << s.all_text();
}

// The first half shows that a click on the button's centre does queue the refresh. Without it, the
// empty queues below could simply mean that the clicks missed.
TEST(AlarmsViewToolbar, ConditionRefreshIsQueuedOnlyWhileItCanBeSent) {
    AlarmsScreen s;
    s.draw();
    s.click(s.harness.rect("ConditionRefresh").centre());
    EXPECT_TRUE(queued_refresh(s));

    // Each case starts from a fresh screen and makes one change before the first draw, so that
    // change alone explains the empty queue. State 0 stands for a subscription being created,
    // state 2 for a refused one.
    for (const auto& [name, change] : std::vector<std::pair<const char*, std::function<void(AlarmsScreen&)>>>{
             {"disconnected", [](AlarmsScreen& x) { x.connection().is_connected = false; }},
             {"subscription being created", [](AlarmsScreen& x) { x.alarms.subscription->state = 0; }},
             {"subscription refused", [](AlarmsScreen& x) { x.alarms.subscription->state = 2; }},
             {"no subscription", [](AlarmsScreen& x) { x.alarms.subscription.reset(); }}}) {
        AlarmsScreen off;
        change(off);
        off.draw();
        off.click(off.harness.rect("ConditionRefresh").centre());
        EXPECT_TRUE(off.actions.empty()) << name;
    }
}

TEST(AlarmsViewToolbar, ConditionRefreshNamesItsMethodAndSubscription) {
    AlarmsScreen s;
    s.draw();
    s.harness.move_mouse(s.harness.rect("ConditionRefresh").centre());
    // The pointer has to rest on the button over many frames, because a tooltip does not come up
    // on the first frame of a hover.
    for (int i = 0; i < 60; ++i) s.harness.frame(s.body);
    EXPECT_EQ(s.harness.ctx().tooltip_text(), "Calls ConditionRefresh (i=3875) for subscription 7");
}

TEST(AlarmsViewToolbar, TheEventFilterToggleShowsTheClauses) {
    AlarmsScreen s;
    s.draw();
    // The strip starts hidden, so the click below turns it on rather than off.
    EXPECT_FALSE(s.harness.item("clause-chip-0").has_value());
    s.click(s.harness.rect("Event filter").centre());
    s.draw();
    EXPECT_TRUE(s.state().filter_shown);
    // Clauses are numbered from 0. The third one was refused by the server, and its status stands
    // in parentheses after the field's name.
    EXPECT_TRUE(s.reads("0:EventId1:Severity2:HighLimit(Bad_NodeIdUnknown)")) << s.all_text();
    EXPECT_TRUE(s.reads("WhereClause:nowhereclause:everyevent")) << s.all_text();
}

TEST(AlarmsViewToolbar, ARefusedSubscriptionIsTheOnlyNotice) {
    AlarmsScreen s;
    s.alarms.subscription->state = 2;
    s.alarms.subscription->state_text = "Bad_TooManyMonitoredItems";
    // The refresh is marked as failed as well, so both notices have a cause. Without these two
    // lines the last expectation would hold whatever the order of precedence.
    s.alarms.subscription->refresh = 4;
    s.alarms.subscription->refresh_text = "Bad_MethodInvalid";
    s.draw();
    EXPECT_TRUE(s.reads("Theserverrefusedtheeventsubscription.")) << s.all_text();
    EXPECT_TRUE(s.reads("Bad_TooManyMonitoredItems.Noalarmsoreventsarriveuntilitiscreatedagain.")) << s.all_text();
    EXPECT_FALSE(s.reads("ConditionRefreshfailed."));
}

TEST(AlarmsViewToolbar, AFailedRefreshShowsTheNoticeAndTheStatus) {
    AlarmsScreen s;
    s.alarms.subscription->refresh = 4;
    s.alarms.subscription->refresh_text = "Bad_MethodInvalid";
    s.draw();
    EXPECT_TRUE(s.reads("ConditionRefreshfailed.")) << s.all_text();
    EXPECT_TRUE(s.reads("TheserveransweredBad_MethodInvalid.Theconditionsbelowarewhattheeventstoldsofar.")) << s.all_text();
    // The refresh status sits between the retained count and the unacknowledged count. In the
    // first test, where there is no status to tell, those two counts follow each other directly.
    EXPECT_TRUE(s.reads("4retainedconditionsConditionRefreshBad_MethodInvalid1unacknowledged")) << s.all_text();
}

// Calls refresh_status directly, without a screen. Code 4, the failed refresh, is covered by the
// drawn status line in the test above.
TEST(AlarmsViewToolbar, TheRefreshStatusLine) {
    struct Case {
        std::uint8_t refresh;
        const char* text;
    };
    for (const Case& k : {Case{0, ""}, Case{1, "ConditionRefresh asked"}, Case{2, "ConditionRefresh running"},
                          Case{3, "ConditionRefresh done · 2 retained"}}) {
        opc_ui::live::AlarmSubscription sub = alarms_fixture::subscription();
        sub.refresh = k.refresh;
        // The count is set for every code, which shows that codes 0 to 2 leave it out and only
        // code 3 prints it.
        sub.refresh_count = 2;
        EXPECT_EQ(alarms::refresh_status(sub), k.text);
    }
}

TEST(AlarmsViewToolbar, NoRetainedConditions) {
    AlarmsScreen s;
    s.alarms.conditions.clear();
    s.draw();
    EXPECT_TRUE(s.reads("Conditions0Eventlog0"));
    EXPECT_TRUE(s.reads("Noretainedconditions")) << s.all_text();
    EXPECT_FALSE(s.harness.item("ack-note").has_value()) << "no inspector without a condition";
}

TEST(AlarmsViewToolbar, ANarrowViewShowsTheTogglesAsGlyphs) {
    AlarmsScreen wide;
    wide.draw();
    // The full width is measured on a default screen instead of being written as a number, so the
    // comparison below does not depend on the font's size.
    const float full = wide.harness.rect("Event filter").width();
    AlarmsScreen narrow(tessel_ui::testing::HarnessOptions{.display = {420, 800}});
    narrow.draw();
    EXPECT_LT(narrow.harness.rect("Event filter").width(), full);
    // The label is no longer drawn, yet rect("Event filter") above still finds the toggle: its
    // name in the harness does not depend on the visible text.
    EXPECT_FALSE(narrow.reads("Eventfilter")) << narrow.all_text();
    EXPECT_TRUE(narrow.reads("Conditions4Eventlog0")) << "the tabs keep their labels";

    // Narrower still, the tabs go compact: their glyphs and counts stay, their labels go.
    AlarmsScreen compact(tessel_ui::testing::HarnessOptions{.display = {300, 800}});
    compact.draw();
    EXPECT_FALSE(compact.reads("Conditions")) << compact.all_text();
    // Not the number forty: the conditions' 4 and the event log's 0 stand side by side once the
    // labels between them are gone.
    EXPECT_TRUE(compact.reads("40")) << compact.all_text();
}

TEST(AlarmsViewToolbar, ClicksAndArrowKeysMoveTheSelectionWithinTheList) {
    AlarmsScreen s;
    s.draw();
    // Holds when nothing is selected or when the tank is. It fails only if another row is
    // selected.
    EXPECT_FALSE(s.state().selected.has_value() && *s.state().selected != alarms_fixture::tank().condition_id) << "the first row by default";
    // A key press is handled by the next frame, so each press here is followed by a draw before
    // the selection is read.
    s.harness.press_key(tessel_ui::Key::Up);
    s.draw();
    EXPECT_EQ(s.state().selected, alarms_fixture::tank().condition_id) << "ArrowUp on the first keeps the first";
    // The y is 32 + 38 + 30 = 100 for what lies above the rows, 72 for three rows of 24 px, and 12
    // for half a row: 184, the middle of the fourth row. A change to one of these heights must be
    // repeated here.
    s.click({300, 32 + 38 + 30 + 24 * 3 + 12});  // the toolbar, the count strip, the grid's header, then the fourth row
    EXPECT_EQ(s.state().selected, alarms_fixture::quiet_server().condition_id);
    s.harness.press_key(tessel_ui::Key::Down);
    s.draw();
    EXPECT_EQ(s.state().selected, alarms_fixture::quiet_server().condition_id) << "ArrowDown on the last keeps the last";
    s.harness.press_key(tessel_ui::Key::Up);
    s.draw();
    // The rows run tank, station, pump, quiet server, so one step up from the last is the pump, at
    // index 2. That is the row erased next.
    EXPECT_EQ(s.state().selected, alarms_fixture::pump().condition_id);

    // The condition leaves the list: the selection falls back to the first.
    s.alarms.conditions.erase(s.alarms.conditions.begin() + 2);
    // The quiet server has moved up into the pump's place, but the selection is kept by condition
    // id and not by row number. With its id gone it returns to the tank instead of passing to the
    // neighbour.
    s.draw();
    EXPECT_EQ(s.state().selected, alarms_fixture::tank().condition_id);
}

TEST(AlarmsViewToolbar, ArrowKeysWaitWhileADialogIsOver) {
    AlarmsScreen s;
    // Draws the view and then a modal over it in the same frame, so the view still runs its key
    // handling while the dialog has the input.
    const auto under_dialog = [&](tessel_ui::Ui& ui) {
        s.body(ui);
        tessel_ui::testing::modal_over(ui);
    };
    s.draw();
    // One frame with the dialog comes before the key press, so the modal is already open when the
    // key arrives.
    s.harness.frame(under_dialog);
    s.harness.press_key(tessel_ui::Key::Down);
    s.harness.frame(under_dialog);
    EXPECT_EQ(s.state().selected, alarms_fixture::tank().condition_id) << "moved behind the dialog";
    s.draw();
    s.harness.press_key(tessel_ui::Key::Down);
    s.draw();
    // The press made under the dialog was dropped, not kept for later. Had it been replayed once
    // the dialog was gone, two steps down from the tank would have ended on the pump.
    EXPECT_EQ(s.state().selected, alarms_fixture::station().condition_id);
}

TEST(AlarmsViewToolbar, AnUnknownConnectionDrawsNothing) {
    AlarmsScreen s;
    // With the connection renamed, the id the view was opened for matches nothing. The view then
    // draws no text at all, not even an empty state.
    s.connection().id = "other";
    s.draw();
    EXPECT_TRUE(s.lines().empty());
}

}  // namespace
