// The condition inspector beside the conditions grid, in the headless harness: the detail rows
// of the selected condition, the step it waits for under every state and guard, the request a
// press queues with its trimmed comment, and the comment emptied by a press or by choosing
// another condition.
#include "alarms_view_fixture.hpp"

#include <opc_ui/alarms/page.hpp>

#include <tessel_ui/keys.hpp>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using alarms_fixture::AlarmsScreen;
using opc_ui::live::ConditionRow;
using opc_ui::live::TriState;
namespace alarms = opc_ui::alarms;
using opc_ui::action::AlarmAction;
using opc_ui::action::AlarmRequest;

// Makes `row` the only condition on the screen.
void only(AlarmsScreen& s, ConditionRow row) { s.alarms.conditions = {std::move(row)}; }

// Null unless exactly one action is queued and it is an alarm request, so a press that did nothing
// and one that queued twice both fail the caller's ASSERT. The pointer reaches into `s.actions`
// and holds only while that vector is left alone.
const AlarmRequest* queued(const AlarmsScreen& s) {
    if (s.actions.size() != 1) return nullptr;
    const auto* alarm = std::get_if<AlarmAction>(&s.actions.front());
    const auto* request = alarm ? std::get_if<AlarmAction::Request>(&alarm->step) : nullptr;
    return request ? &request->request : nullptr;
}

TEST(AlarmsViewInspector, ShowsTheSelectedConditionsFields) {
    AlarmsScreen s;
    // Nothing is clicked or selected first: the fixture's screen comes up with the tank in the
    // inspector.
    s.draw();
    // Label, value and the note after it run together without spaces: "Severity8501–1000" is the
    // severity 850 followed by the range 1–1000, and the EventId row is eight bytes in hex
    // followed by its type.
    for (const char* line : {"TankT-301", "ExclusiveLevelAlarmType", "ConditionIdns=2;s=Storage.T301.HighLevel",
                             "EventId0a1b2c3d4e5f6071ByteString", "Severity8501–1000", "ActiveStateActive/Idtrue",
                             "AckedStateUnacknowledged/Idfalse", "ConfirmedStateUnconfirmed/Idfalse", "Retaintrue",
                             "Time2026-01-0109:05:07", "InputNodens=2;s=Storage.T301.Level", "HighLimit4.50"})
        EXPECT_TRUE(s.reads(line)) << line << " in\n" << s.all_text();
    EXPECT_TRUE(s.reads("Fromsubscription7·Alarmsns=2;s=Storage.T301.HighLevel")) << "the foot names the source node";
    // The quotation mark matters: the label of the input field, "Comment (optional)", is on the
    // screen as well and would match the bare word.
    EXPECT_FALSE(s.reads("Comment\"")) << "no Comment row without a comment or a user";
}

TEST(AlarmsViewInspector, TheCommentRowAndTheStatesAServerDoesNotReport) {
    AlarmsScreen s;
    only(s, alarms_fixture::station());
    s.draw();
    EXPECT_TRUE(s.reads("Comment\"radiomastchecked\"·op1")) << s.all_text();
    EXPECT_FALSE(s.reads("InputNode")) << "no Limit section without a HighLimit";

    AlarmsScreen quiet;
    only(quiet, alarms_fixture::quiet_server());
    // Zero is a valid time, the Unix epoch, and must be shown as that date, not as a missing
    // value. The emptied event id leaves only its type on the row, and "Severity1001–1000" is 100
    // and the range.
    quiet.alarms.conditions[0].time_ms = 0;
    quiet.alarms.conditions[0].event_id.clear();
    quiet.draw();
    for (const char* line : {"ActiveStatenotreported", "AckedStatenotreported", "ConfirmedStatenotreported",
                             "Time1970-01-0100:00:00", "EventIdByteString", "Severity1001–1000"})
        EXPECT_TRUE(quiet.reads(line)) << line << " in\n" << quiet.all_text();
}

TEST(AlarmsViewInspector, ATimeOutsideWhatADateTimeHoldsShowsADash) {
    AlarmsScreen s;
    only(s, alarms_fixture::pump());
    // A DateTime counts from the start of 1601, which lies 11,644,473,600 seconds before the Unix
    // epoch. In milliseconds -11'644'473'600'000 is thus the earliest time that fits, and this
    // value is one below it.
    s.alarms.conditions[0].time_ms = -11'644'473'600'001;  // a millisecond before 1601
    s.draw();
    EXPECT_TRUE(s.reads("Time-")) << s.all_text();
}

TEST(AlarmsViewInspector, TheStepFollowsTheStateAndTheGuard) {
    // One row of the table: the condition and connection to draw, then what the step must show.
    // `button` stands for the whole input part, meaning the note, the button and the comment
    // field, which come and go together.
    struct Case {
        const char* name;
        ConditionRow row;
        opc_ui::live::Guard guard;
        bool connected;
        const char* header;
        const char* text;  // the step's hint or button note
        bool button;
    };
    // A state the server does not report counts as still to be acknowledged here, so the button is
    // offered, although the grid draws no amber bar for such a row.
    ConditionRow unreported = alarms_fixture::tank();
    unreported.acked = TriState::NotReported;
    // The station is active and acknowledged but not confirmed, so confirming it leaves no step
    // open; being active is then what keeps it in the table.
    ConditionRow done_active = alarms_fixture::station();
    done_active.confirmed = TriState::True;
    // Here the unreported state works the other way round: an unreported ConfirmedState asks for
    // no confirm. With the user id emptied as well, the hint loses its "by op1".
    ConditionRow done_cleared = alarms_fixture::station();
    done_cleared.confirmed = TriState::NotReported;
    done_cleared.active = TriState::False;
    done_cleared.client_user_id.clear();
    const std::array cases{
        Case{"unacknowledged", alarms_fixture::tank(), opc_ui::live::Guard::None, true, "Acknowledge", "Acknowledgei=9111·EventId0a1b2c3d…", true},
        Case{"AckedState not reported", unreported, opc_ui::live::Guard::None, true, "Acknowledge",
             "Acknowledgei=9111·EventId0a1b2c3d…", true},
        Case{"waits for a confirm", alarms_fixture::station(), opc_ui::live::Guard::None, true, "Confirm", "Acknowledgedbyop1.Confirmtoclearit.", true},
        Case{"done, still active", done_active, opc_ui::live::Guard::None, true, "Acknowledge",
             "Acknowledgedbyop1.Staysretainedwhileactive.", false},
        Case{"done and inactive", done_cleared, opc_ui::live::Guard::None, true, "Acknowledge",
             "Acknowledged.Confirmed:itleavesthetable.", false},
        Case{"read-only", alarms_fixture::tank(), opc_ui::live::Guard::ReadOnly, true, "Acknowledge", "Read-onlyconnection.", false},
        Case{"not connected", alarms_fixture::tank(), opc_ui::live::Guard::None, false, "Acknowledge", "Notconnected:nothingcanbesent.", false},
    };
    // A new screen for each case, so that no comment, selection or queued action carries over. The
    // last two cases use the tank, which would offer the button on a writable, connected link, so
    // its absence is due to the guard or the connection alone.
    for (const Case& k : cases) {
        AlarmsScreen s;
        only(s, k.row);
        s.connection().guard = k.guard;
        s.connection().is_connected = k.connected;
        s.draw();
        EXPECT_TRUE(s.reads(k.header)) << k.name;
        EXPECT_TRUE(s.reads(k.text)) << k.name << ": " << k.text << " in\n" << s.all_text();
        // The note is drawn only beside a button, which makes its item the sign that a button is
        // there.
        EXPECT_EQ(s.harness.item("ack-note").has_value(), k.button) << k.name;
        EXPECT_EQ(s.reads("Comment(optional)"), k.button) << k.name << ": the comment field comes with the button";
    }
    // The table checks the station's hint only; this checks the note beside its button, which
    // names the Confirm method, i=9113, where an acknowledge names i=9111.
    AlarmsScreen confirm;
    only(confirm, alarms_fixture::station());
    confirm.draw();
    EXPECT_TRUE(confirm.reads("Confirmi=9113·EventId0a1b2c3d…")) << confirm.all_text();
}

TEST(AlarmsViewInspector, ALongEventIdIsCutInTheNoteOnly) {
    ConditionRow row = alarms_fixture::tank();
    // Sixteen bytes, of which the note shows the first four, eight hex digits, before the
    // ellipsis.
    row.event_id.assign(16, 0xab);
    AlarmsScreen s;
    only(s, row);
    s.draw();
    EXPECT_TRUE(s.reads("EventIdabababab…")) << s.all_text();
    EXPECT_EQ(opc_ui::alarms::hex_bytes(row.event_id), "abababababababababababababababab");
    // Each byte gives two digits, so 0x00 and 0x0f keep their leading zeros; without them
    // different ids could read the same.
    EXPECT_EQ(opc_ui::alarms::hex_bytes(std::array<std::uint8_t, 4>{0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
}

// The press on the row's button: right of its note, centred on it.
ImVec2 button_of(const AlarmsScreen& s) {
    // Taken from the last frame, so the screen must have been drawn with a button before this is
    // called. The press lands 20 px to the right of the note's edge.
    const tessel_ui::Rect note = s.harness.rect("ack-note");
    return {note.max.x + 8 + 12, note.centre().y};
}

TEST(AlarmsViewInspector, APressQueuesTheRequestWithTheTrimmedCommentAndEmptiesIt) {
    AlarmsScreen s;
    s.state().comment = "  level gauge checked \t";
    // Marks the tank as already inspected. Otherwise the first draw would take it for a newly
    // chosen condition and empty the comment before the press.
    s.state().inspected = alarms_fixture::tank().condition_id;
    s.draw();
    s.click(button_of(s));
    const AlarmRequest* request = queued(s);
    // Stops the test here on a null pointer, which the checks below would dereference.
    ASSERT_TRUE(request) << "one acknowledge request";
    EXPECT_EQ(request->conn, "plc");
    EXPECT_EQ(request->condition, alarms_fixture::tank().condition_id);
    EXPECT_EQ(request->event_id, alarms_fixture::tank().event_id);
    EXPECT_EQ(request->comment, "level gauge checked");
    EXPECT_EQ(request->method, AlarmRequest::Method::Acknowledge);
    EXPECT_EQ(request->subject, "Tank T-301");
    EXPECT_EQ(request->display_name, "Tank T-301") << "a condition without a name is named by its source";
    EXPECT_EQ(request->message, alarms_fixture::tank().message) << "the acknowledge dialog shows it";
    EXPECT_EQ(s.state().comment, "");
}

TEST(AlarmsViewInspector, ACommentTypedIntoTheFieldTravelsWithThePress) {
    AlarmsScreen s;
    s.draw();
    const tessel_ui::Rect note = s.harness.rect("ack-note");
    // Clicks 27 px above the note's top edge to give the field the keyboard focus; text typed
    // without that would not reach it.
    s.click({note.min.x + 60, note.min.y - 27});  // the comment field, right above the button row
    s.harness.type_text(" pump restarted ");
    s.draw();
    // The spaces are still there: trimming happens when the request is built, not while the user
    // types.
    EXPECT_EQ(s.state().comment, " pump restarted ") << "the field edits the view's comment";
    s.click(button_of(s));
    const AlarmRequest* request = queued(s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->comment, "pump restarted");
    EXPECT_EQ(s.state().comment, "");
}

TEST(AlarmsViewInspector, ConfirmNamesTheSourceAndTheCondition) {
    AlarmsScreen s;
    // Already acknowledged, so the same button position now stands for the next step and the
    // request carries Confirm.
    only(s, alarms_fixture::station());
    s.draw();
    s.click(button_of(s));
    const AlarmRequest* request = queued(s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, AlarmRequest::Method::Confirm);
    EXPECT_EQ(request->subject, "Remote RTU-7") << "the equipment, which the dialog's title and the outcome name";
    // Unlike the tank, the station's condition has a name of its own, so subject and display name
    // differ.
    EXPECT_EQ(request->display_name, "CommLoss");
    EXPECT_EQ(request->comment, "") << "no comment typed";
}

TEST(AlarmsViewInspector, ChoosingAnotherConditionEmptiesTheComment) {
    AlarmsScreen s;
    // This first frame settles which condition is inspected, so the comment set next belongs to
    // the tank and outlives a further draw.
    s.draw();
    s.state().comment = "half typed";
    s.draw();
    EXPECT_EQ(s.state().comment, "half typed") << "the same condition keeps it";
    // Moves the selection from the tank to the row below it, the station; the following draw acts
    // on the key and, as the inspected condition changes, drops the comment. A half-typed remark
    // can thus not travel with a request for another condition.
    s.harness.press_key(tessel_ui::Key::Down);
    s.draw();
    EXPECT_EQ(s.state().selected, alarms_fixture::station().condition_id);
    EXPECT_EQ(s.state().comment, "");
    EXPECT_TRUE(s.reads("Acknowledgedbyop1.Confirmtoclearit.")) << "the inspector follows the selection";
}

}  // namespace
