// The write editor in the headless harness: which case a node's facts give and the notice that
// says why it cannot be written, the editor of an editable scalar or array, what a submit leaves in
// the one write dialog state, the requests of other views, "Writes this session", and the guards
// asked again when the operation pass sends what the editor handed over.
#include "ops_fixture.hpp"
#include "write_editor_fixture.hpp"

#include <opc_ui/value_entry/write_editor.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;
using opc_ui::live::Guard;
using opc_ui::operations::WritePhase;
using opc_ui_test::EditorScreen;

// Whether the write button takes clicks in the last frame.
bool write_enabled(const EditorScreen& s) {
    // The harness hands back nothing when the last frame held no such item, so a missing button
    // and a drawn one that senses no clicks both give false. A test that must tell the two apart
    // looks up the item itself first, as NoticeOrEditor does.
    const auto button = s.harness.item("write-button");
    return button && button->sense == tessel_ui::Sense::Click;
}

TEST(WriteEditor, ReadOnlyIsSaidBeforeTheFactsAreKnownAndTheFactsAreStillAskedFor) {
    EditorScreen s;
    s.conn.guard = Guard::ReadOnly;
    s.draw();
    EXPECT_TRUE(s.reads("Line3PLCisread-only.Writesandmethodcallsarehiddenforthisconnection.")) << s.screen();
    EXPECT_FALSE(s.harness.item("write-button")) << "no write button at all";
    // No operation pass runs in this test, so the request stays queued where the second draw can
    // see it. That queued key is what keeps the editor from asking again: the count stays 1 after
    // two frames.
    ASSERT_EQ(s.ops.write_target_requests.size(), 1u);
    EXPECT_EQ(s.ops.write_target_requests[0], s.key());
    s.draw();
    EXPECT_EQ(s.ops.write_target_requests.size(), 1u) << "asked for once, not once a frame";
}

struct CaseRow {
    // Also becomes the suffix of the generated test's name, so it must be unique among the rows
    // and hold nothing but letters, digits and underscores.
    const char* name;
    // Runs on a fresh screen before its one draw, so a row may change the record, the login and
    // the facts in any order.
    std::function<void(EditorScreen&)> set_up;
    const char* reads;     // a line holding this (blanks and icons left out)
    bool disabled_box;     // the value that cannot be edited and a button never enabled
    bool write_box;        // the editable value field
};

// Stands above the rows because the structure_type lambda uses it; the notice must print it back
// as ns=2;i=3001.
const NodeId own_type{2, std::uint32_t{3001}};

const CaseRow case_rows[] = {
    {"reading", [](EditorScreen& s) { s.ops.write_target_requests.push_back(s.key()); },
     "ReadingAccessLevelandDataType\u2026", false, false},
    {"cannot_tell",
     [](EditorScreen& s) {
         using Facts = opc_ui::operations::WriteTargetFacts;
         // A read that ended in failure is stored as facts too. Its text is appended to the
         // notice, and the editor offers neither a value field nor a disabled one.
         s.ops.write_targets[s.key()] = Facts{Facts::Failed{"There is no live session for this server."}};
     },
     "Cannottellwhetherthisnodeiswritable.Thereisnolivesessionforthisserver.", false, false},
    {"not_writable", [](EditorScreen& s) { s.facts(0x01, 0x01); },
     "Notwritable.Thenode'sAccessLevellacksCurrentWrite.TheserverwouldanswerBad_NotWritable.", true, false},
    {"not_for_anonymous", [](EditorScreen& s) { s.facts(0x03, 0x01); },
     "UserAccessLevelforAnonymouslacksCurrentWrite.TheserverwouldanswerBad_UserAccessDenied.", true, false},
    {"not_for_this_user",
     [](EditorScreen& s) {
         // The access bits equal those of the row above, 0x03 for the node and 0x01 for the user.
         // Only the login differs, so this row proves that the notice names the user in place of
         // Anonymous.
         s.conn.login = {opc_ui::live::LoginKind::UserName, "operator"};
         s.facts(0x03, 0x01);
     },
     "UserAccessLevelforUseroperatorlacks", true, false},
    {"matrix", [](EditorScreen& s) { s.facts(0x03, 0x03, 2); }, "Noteditedhere.ValueRank2(amatrix)isnotedited", false,
     false},
    {"one_or_more_dimensions", [](EditorScreen& s) { s.facts(0x03, 0x03, 0); }, "ValueRank0(amatrix)isnotedited", false,
     false},
    {"structure_type",
     [](EditorScreen& s) {
         // The value and the DataType are changed together, so neither of them offers a type the
         // editor could edit.
         s.record.value = Value{Variant{opc_core::Box<opc_core::ExtensionObject>(opc_core::ExtensionObject{})}};
         s.facts(0x03, 0x03, -1, own_type);
     },
     "Noteditedhere.DataTypens=2;i=3001isnoteditedhereyet.", false, false},
    {"no_data_type",
     [](EditorScreen& s) {
         // With an empty value and no DataType there is nothing left to take a type from, which is
         // the case this notice is for.
         s.record.value = Value{};
         s.facts(0x03, 0x03, -1, std::nullopt);
     },
     "Thenode'sDataTypeisnotknown.", false, false},
    {"subtype_edited_as_its_value", [](EditorScreen& s) { s.facts(0x03, 0x03, -1, NodeId{0, std::uint32_t{290}}); },
     "WriteValue\u00b7AttributeId13", false, true},
    {"any_rank_with_an_array",
     [](EditorScreen& s) {
         // Rank -2 allows a scalar as well as an array, so the rank settles nothing. The two Int32
         // elements of the current value are what make the editor choose its array form with an
         // IndexRange.
         s.record.value = Value{opc_core::VariantArray{opc_core::BuiltinType::Int32,
                                                       std::vector<Variant>{Variant{std::int32_t{1}}, Variant{std::int32_t{2}}},
                                                       std::nullopt}};
         s.facts(0x03, 0x03, -2, NodeId{0, std::uint32_t{6}});
     },
     "array\u00b7IndexRange", false, true},
};

class Cases : public testing::TestWithParam<CaseRow> {};

// Each row gets its own EditorScreen in the body, so requests, facts and editors set up by one row
// cannot reach the next.
TEST_P(Cases, NoticeOrEditor) {
    const CaseRow& c = GetParam();
    EditorScreen s;
    c.set_up(s);
    s.draw();
    EXPECT_TRUE(s.reads(c.reads)) << s.screen();
    // Lookup goes by exact id, so the parts given here must match those the editor builds its ids
    // from. The rows that expect true prove the match for both fields; change the ids on both
    // sides together.
    const auto off = s.harness.item(opc_ui::value_entry::widget_id("write-box-off", "plc", 7));
    EXPECT_EQ(off.has_value(), c.disabled_box);
    const auto field = s.harness.item(opc_ui::value_entry::widget_id("write-box", "plc", s.record.node));
    EXPECT_EQ(field.has_value(), c.write_box);
    // A disabled box still draws its button, so the item must exist and yet sense no clicks. The
    // other notices are not held to this.
    if (c.disabled_box) {
        EXPECT_TRUE(s.reads("1.5Write\u2026")) << "the current value beside the button";
        ASSERT_TRUE(s.harness.item("write-button"));
        EXPECT_FALSE(write_enabled(s));
    }
    // The reading row queued one request itself, so a second one from the draw would make 2 and
    // fail. The bound also admits rows whose known facts leave nothing to ask.
    EXPECT_TRUE(s.ops.write_target_requests.size() <= 1u);
}

INSTANTIATE_TEST_SUITE_P(WriteCases, Cases, testing::ValuesIn(case_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteEditor, AnArrayShowsItsRangeAndWhatItWrites) {
    EditorScreen s;
    s.record.value = Value{opc_core::VariantArray{opc_core::BuiltinType::Double,
                                                  std::vector<Variant>{Variant{1.0}, Variant{2.0}}, std::nullopt}};
    s.facts(0x03, 0x03, 1);
    s.draw();
    EXPECT_TRUE(s.reads("Variant8B")) << s.screen();  // an array of Doubles: 0x0B with the array bit
    EXPECT_TRUE(s.reads("Double[2]")) << s.screen();
    // Setting the editor's stored text stands in for typing; it takes effect at the next draw.
    // "2:3" covers elements 2 and 3, both ends included, which fits the two Doubles of the value.
    s.ops.write_editors[s.key()].index_range_text = "2:3";
    s.draw();
    EXPECT_TRUE(s.reads("WritesIndexRange\"2:3\"only")) << s.screen();
    s.ops.write_editors[s.key()].index_range_text = "3:2";
    s.draw();
    EXPECT_TRUE(s.reads("IndexRangeisnorn:m,withnlowerthanm")) << s.screen();
    EXPECT_FALSE(write_enabled(s));
    // Taken after the draw with "3:2", since the rectangle and the painted colours both belong to
    // the last frame.
    const tessel_ui::Rect range = s.harness.rect(opc_ui::value_entry::widget_id("write-range", "plc", s.record.node));
    EXPECT_TRUE(tessel_ui::testing::painted_in(s.harness, s.harness.ctx().colours().bad, range))
        << "the IndexRange field is drawn in error";
}

TEST(WriteEditor, TheEuRangeWarnsButTheWriteStaysPossible) {
    EditorScreen s;
    s.record.unit = "mg/L";
    // The typed 7 lies above the upper end 5, so the warning shows. Unlike a bad IndexRange, it
    // must not disable the button.
    s.facts(0x03, 0x03, -1, NodeId{0, std::uint32_t{11}}, opc_ui::value_entry::EngineeringRange{0, 5});
    s.ops.write_editors[s.key()] = {"7", "", true};
    s.draw();
    EXPECT_TRUE(s.reads("OutsideEURange0\u20265mg/L.")) << s.screen();
    EXPECT_TRUE(write_enabled(s));
}

struct SubmitRow {
    const char* name;
    Guard guard;
    bool confirm_writes;
    // The phase expected right after the click: Editing waits for a confirmation, Requested is
    // ready for the next operation pass.
    WritePhase phase;
};

// Either the live-plant guard or the connection's confirm_writes is enough to make the write wait;
// the last row has neither and skips the question.
const SubmitRow submit_rows[] = {
    {"live_plant_asks", Guard::LivePlant, false, WritePhase::Editing},
    {"confirm_writes_asks", Guard::None, true, WritePhase::Editing},
    {"otherwise_sent_at_once", Guard::None, false, WritePhase::Requested},
};

class Submits : public testing::TestWithParam<SubmitRow> {};

TEST_P(Submits, TheButtonLeavesTheWriteInTheDialogState) {
    const SubmitRow& c = GetParam();
    EditorScreen s;
    s.conn.guard = c.guard;
    s.conn.confirm_writes = c.confirm_writes;
    s.facts(0x03, 0x03);
    // The blanks around the number are deliberate: the parsed value must be 2.25 while the
    // dialog's input keeps the text exactly as typed.
    s.ops.write_editors[s.key()] = {" 2.25 ", "", true};
    s.draw();
    const tessel_ui::Rect button = s.harness.rect("write-button");
    // Compares both ways, so the row that asks merely because of confirm_writes must not have a
    // red button.
    EXPECT_EQ(tessel_ui::testing::painted_in(s.harness, s.harness.ctx().colours().bad, button), c.guard == Guard::LivePlant)
        << "a live plant's button is red";
    s.click_write();
    ASSERT_TRUE(s.ops.write_dialog);
    const auto& d = *s.ops.write_dialog;
    EXPECT_EQ(d.phase, c.phase);
    EXPECT_EQ(d.confirm_first, c.phase == WritePhase::Editing);
    // Consent must stay NotAsked because the write guard answers Ask for a live plant until it is
    // Confirmed. An editor that filled it in would let the write pass the send point unconfirmed.
    EXPECT_EQ(d.consent, opc_ui::value_entry::Consent::NotAsked) << "the editor never answers the live-plant question";
    EXPECT_EQ(d.value, Value{Variant{2.25}});
    EXPECT_EQ(d.input, " 2.25 ");
    EXPECT_EQ(d.current_value_text, "1.5");
    EXPECT_EQ(d.node_label, "Setpoint");
    EXPECT_EQ(d.node_id_text, "ns=2;s=Dosing.Setpoint");
    EXPECT_EQ(d.history_key, "plc");
    EXPECT_EQ(d.login_summary, "Anonymous");
    ASSERT_TRUE(d.prepared);
    EXPECT_EQ(d.prepared->type_label, "Double");
}

INSTANTIATE_TEST_SUITE_P(Guards, Submits, testing::ValuesIn(submit_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteEditor, AWriteBeingSentIsNeverReplacedAndOneWaitingIs) {
    EditorScreen s;
    s.facts(0x03, 0x03);
    s.ops.write_editors[s.key()] = {"3", "", true};
    for (const WritePhase busy : {WritePhase::Requested, WritePhase::Sent}) {
        // A new state for each busy phase, marked "old", so that a replacement by the click would
        // show as "3".
        s.ops.write_dialog = opc_ui::operations::WriteDialogState{};
        s.ops.write_dialog->input = "old";
        s.ops.write_dialog->phase = busy;
        s.draw();
        EXPECT_FALSE(write_enabled(s));
        s.click_write();
        EXPECT_EQ(s.ops.write_dialog->input, "old") << "the click does nothing";
    }
    // Reuses the state the loop left behind, still holding "old", and changes nothing but its
    // phase. The replacement below therefore depends on the phase alone.
    s.ops.write_dialog->phase = WritePhase::Editing;
    s.draw();
    s.click_write();
    EXPECT_EQ(s.ops.write_dialog->input, "3") << "a write waiting for confirmation is replaced";
}

TEST(WriteEditor, FocusAndPrefillRequestsAreTakenOnceAndEnterSubmits) {
    EditorScreen s;
    s.facts(0x03, 0x03);
    // Both requests are set before the first frame, so one draw has to serve and clear the two
    // together.
    s.ops.write_focus_request = s.key();
    s.ops.write_prefill_request = opc_ui::operations::WritePrefill{s.key(), "4"};
    s.draw();
    EXPECT_FALSE(s.ops.write_focus_request);
    EXPECT_FALSE(s.ops.write_prefill_request);
    EXPECT_EQ(s.ops.write_editors[s.key()].value_text, "4");
    s.draw();
    // The result tells where the cursor stood: after the 4 gives "42", before it "24", and a
    // selected 4 would be replaced by "2".
    s.harness.type_text("2");
    s.draw();
    EXPECT_EQ(s.ops.write_editors[s.key()].value_text, "42") << "the cursor was after the last character";
    s.harness.press_key(tessel_ui::Key::Enter);
    s.draw();
    s.draw();
    ASSERT_TRUE(s.ops.write_dialog);
    EXPECT_EQ(s.ops.write_dialog->value, Value{Variant{42.0}});
    EXPECT_EQ(s.ops.write_dialog->phase, WritePhase::Requested);
}

TEST(WriteEditor, RequestsForAnotherNodeAreLeftAlone) {
    EditorScreen s;
    s.facts(0x03, 0x03);
    // Same connection, different node: a request must match the whole key, not just the
    // connection, before an editor may take it.
    const opc_ui::operations::NodeKey other{"plc", NodeId{2, std::string("Other")}};
    s.ops.write_focus_request = other;
    s.ops.write_prefill_request = opc_ui::operations::WritePrefill{other, "9"};
    s.draw();
    EXPECT_EQ(s.ops.write_focus_request, other);
    EXPECT_EQ(s.ops.write_editors[s.key()].value_text, "1.5") << "the current value, not the other node's text";
}

TEST(WriteEditor, WritesThisSessionShowTheFourNewestOfThisNodeNewestFirst) {
    EditorScreen s;
    s.conn.guard = Guard::ReadOnly;  // shown under a notice as well
    // History is kept per connection, not per node, so the editor has to pick out its own node's
    // writes from this list. Records are appended oldest first.
    auto& history = s.ops.write_history["plc"];
    const auto record = [&](const char* input, std::int64_t second, std::optional<opc_core::StatusCode> status,
                            std::optional<std::string> note, NodeId node) {
        opc_ui::operations::WriteRecord r;
        r.current_value_text = "1";
        r.input = input;
        // Filled in for failed and unsent records as well, so the expected lines also prove that a
        // read-back is shown for good writes only.
        r.read_back_text = input;
        r.status = status;
        r.error = std::move(note);
        r.node = std::move(node);
        // The base falls on 19:33:20 UTC, so second 6 is listed as 19:33:26. The expected times
        // hold only while the list prints UTC.
        r.time_ms = 1'766'000'000'000 + second * 1000;
        history.push_back(r);
    };
    const opc_core::StatusCode good{0}, refused{0x803B0000u};
    record("a", 1, good, std::nullopt, s.record.node);
    record("b", 2, good, std::nullopt, s.record.node);
    record("c", 3, refused, "the write was refused", s.record.node);
    record("x", 4, good, std::nullopt, NodeId{2, std::string("Other")});
    record("d", 5, std::nullopt, "no session", s.record.node);
    record("e", 6, good, std::nullopt, s.record.node);
    s.draw();
    std::vector<std::string> shown;
    // Every record has "1" as its old value, so the arrow after it marks a history line, whichever
    // node it belongs to. A leaked write of the other node would be collected too.
    for (const std::string& l : s.lines())
        if (l.find("1\u2192") != std::string::npos) shown.push_back(l);
    // Five records belong to this node, so the oldest, "a", drops out. "x" must be filtered before
    // the cut to four: cutting first would keep e, d, x and c, and leave three lines.
    const std::vector<std::string> expected{
        "19:33:26" "1\u2192e\u00b7Good\u00b7readbacke",
        "19:33:25" "1\u2192d\u00b7notsent",
        "19:33:23" "1\u2192c\u00b7Bad_NotWritable",
        "19:33:22" "1\u2192b\u00b7Good\u00b7readbackb",
    };
    EXPECT_EQ(shown, expected) << s.screen();
    EXPECT_TRUE(s.reads("Writesthissession"));
}

TEST(WriteEditor, NoWritesNoSessionList) {
    EditorScreen s;
    s.facts(0x03, 0x03);
    // Indexing creates the entry, so the editor meets a list that exists but is empty rather than
    // a missing key.
    s.ops.write_history["plc"];  // a connection with an empty history
    s.draw();
    EXPECT_FALSE(s.reads("Writesthissession"));
}

// The editor's write goes through the operation pass: one sent at once leaves the dialog state
// once answered, one the user confirmed stays for the dialog to show its outcome; both are listed.
TEST(WriteEditor, AnAnsweredWriteIsListedAndLeavesTheSlotUnlessItWasConfirmed) {
    for (const bool confirm : {false, true}) {
        opc_ui_test::StoppedEngine engine;
        engine.connect("plc");
        engine.live.store.profiles = {opc_ui_test::saved("plc", "Lab")};
        EditorScreen s;
        s.conn.confirm_writes = confirm;
        s.facts(0x03, 0x03);
        s.ops.write_editors[s.key()] = {"2.25", "", true};
        s.draw();
        s.click_write();
        ASSERT_TRUE(s.ops.write_dialog);
        if (confirm) s.ops.write_dialog->phase = WritePhase::Requested;  // as the dialog's approval does
        // The pass works on the engine's own state, so the screen's state is moved in here and
        // moved back after the answer. Until then s.ops must not be read.
        engine.ops = std::move(s.ops);
        // Peeked before the pass, because the pass uses up this id when it sends, and the answer
        // must carry the same one.
        const opc_engine::RequestId request = engine.peek_next_request();
        engine.pass();
        ASSERT_TRUE(engine.ops.write_dialog);
        ASSERT_EQ(engine.ops.write_dialog->phase, WritePhase::Sent);
        opc_core::DataValue back;
        back.value = Value{Variant{2.25}};
        // Status 0 is Good, and the value read back equals the one written. The next pass takes
        // this answer in and ends the write.
        engine.answer(request, opc_engine::engine::shared::Written{0, back});
        engine.pass();
        EXPECT_EQ(engine.ops.write_dialog.has_value(), confirm) << confirm;
        s.ops = std::move(engine.ops);
        s.draw();
        EXPECT_TRUE(s.reads("1.5\u21922.25\u00b7Good\u00b7readback2.25")) << s.screen();
    }
}

// What the editor hands over is sent only past the guards asked again at the send point: a live
// plant's write that skipped its confirmation, and a write whose connection turned read-only after
// the editor drew it.
TEST(WriteEditor, TheSendPointAsksTheGuardsAgain) {
    struct Row {
        const char* what;
        bool live_plant;
        bool read_only;
        const char* refusal;
    };
    const Row rows[] = {
        {"live plant", true, false, "This connection is a live plant: confirm the change first."},
        {"read-only since", false, true, "This connection is read-only."},
    };
    for (const Row& row : rows) {
        opc_ui_test::StoppedEngine engine;
        engine.connect("plc");
        opc_ui::store::Profile p = opc_ui_test::saved("plc", "Lab");
        // The refusals come from the saved profile, whereas the guard set on the screen's
        // connection below steers just the drawing and the submit. Keeping the two apart lets the
        // read-only row change after the draw.
        p.safety.live_plant = row.live_plant;
        p.safety.read_only = row.read_only;
        engine.live.store.profiles = {p};

        EditorScreen s;
        s.conn.guard = row.live_plant ? Guard::LivePlant : Guard::None;  // as the snapshot said when drawn
        s.facts(0x03, 0x03);
        // No text is set, so the field starts from the record's current value, and that is what
        // gets submitted.
        s.draw();
        s.click_write();
        ASSERT_TRUE(s.ops.write_dialog) << row.what;
        // Something moves it on without the dialog's confirmation.
        s.ops.write_dialog->phase = WritePhase::Requested;
        engine.ops = std::move(s.ops);
        // Comparing the next request id before and after the pass shows that nothing was sent,
        // since a sent write would have used this one up.
        const opc_engine::RequestId next = engine.peek_next_request();
        engine.pass();
        ASSERT_TRUE(engine.ops.write_dialog) << row.what;
        EXPECT_EQ(engine.ops.write_dialog->phase, WritePhase::Finished) << row.what;
        // A refused write still ends as Finished and stays in the dialog state, with the refusal
        // as its single line: there is no server response or read-back to report.
        ASSERT_EQ(engine.ops.write_dialog->result_lines.size(), 1u) << row.what;
        EXPECT_EQ(engine.ops.write_dialog->result_lines[0].spans.at(0).text, row.refusal) << row.what;
        EXPECT_EQ(engine.peek_next_request(), next) << row.what << ": nothing sent";
    }
}

}  // namespace
