// The write dialog drawn as the dialog host draws it: the rows that say exactly what a write sends,
// which guards keep the Write button off (no value, a live plant's name not typed back), how a
// press, Enter or a typed name move the write to Requested, the phases' lines, the ways out that
// send nothing, and a busy write that nothing but its outcome ends.
#include "dialog_fixture.hpp"
#include "ops_fixture.hpp"

#include <opc_ui/value_entry/write_dialog.hpp>
#include <opc_ui/value_entry/write_guard.hpp>
#include <opc_ui/value_entry/prepared_write.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace operations = opc_ui::operations;
using opc_ui::dialogs::ConnectionBadge;
using opc_ui::live::Guard;
using opc_ui_test::DialogFrames;
using operations::LineTone;
using operations::SpanStyle;
using operations::WritePhase;

const ConnectionBadge write_badge{.color = 0xff3080e0, .initials = "PL", .name = "Plant PLC", .endpoint = "opc.tcp://plc7:4841/ua"};

// Builds a write as it stands when the dialog opens: prepared, not yet requested, and marked to be
// confirmed first. The default input has blanks around the number, so the tests also see them
// dropped from the value shown.
operations::WriteDialogState setpoint_write(Guard guard, std::string input = " 1.25 ") {
    operations::WriteDialogState d;
    d.connection = "plc";
    d.node = opc_core::NodeId{2, std::string("Dosing.DosingSetpoint")};
    d.history_key = "plc";
    d.connection_name = "Plant PLC";
    d.guard = guard;
    d.confirm_first = true;
    d.node_display_name = "DosingSetpoint";
    d.node_label = "DosingSetpoint";
    d.node_id_text = "ns=2;s=Dosing.DosingSetpoint";
    d.node_id_uri_text = "nsu=urn:plant;s=Dosing.DosingSetpoint";
    d.unit = "mg/L";
    d.current_value_text = "1";
    d.input = input;
    d.prepared = opc_ui::value_entry::prepare_write({opc_core::BuiltinType::Double, false, input, "", std::nullopt, "mg/L"});
    // value has to follow prepared: input that is refused, such as "1,25" for a Double, leaves it
    // empty, and that keeps the Write button off. A test that replaces prepared must therefore set
    // value again.
    d.value = d.prepared->value;
    return d;
}

// The frames draw from the caller's state by reference. It has to outlive the returned object, and
// a field changed between two frames shows in the next one.
DialogFrames write_frames(operations::WriteDialogState& d) {
    return DialogFrames([&d](tessel_ui::Context& ctx, std::vector<opc_ui::action::UiAction>&) {
        return opc_ui::value_entry::show_write_dialog(d, write_badge, ctx);
    });
}

// A disabled button senses the pointer only.
bool write_clickable(const DialogFrames& d, std::string_view id) {
    // An item that was not drawn gives false too.
    const auto button = d.harness.item(id);
    return button && button->sense == tessel_ui::Sense::Click;
}

// The point (8, 8) is in the top left corner, clear of the dialog, so the press lands on the
// backdrop behind it.
void click_backdrop(DialogFrames& d) { d.harness.click({8, 8}, [&] { d.frame(); }); }

// The button is found by its whole label, the icon glyph followed by the word.
const std::string close_button = std::string(tessel_ui::icons::x) + "Close";

TEST(DialogWrite, SaysExactlyWhatTheWriteSends) {
    // An absent range reads as null without quotes and a present one is quoted, so the two cannot
    // be mistaken for each other.
    EXPECT_EQ(opc_ui::value_entry::write_value_text(std::nullopt), "AttributeId 13 · IndexRange null · DataValue 0x01 ");
    EXPECT_EQ(opc_ui::value_entry::write_value_text("2:4"), "AttributeId 13 · IndexRange \"2:4\" · DataValue 0x01 ");

    // Guard::None together with confirm_first gives the plain confirming dialog: it is drawn, but
    // asks for no name.
    operations::WriteDialogState d = setpoint_write(Guard::None);
    DialogFrames f = write_frames(d);
    f.frame();
    f.frame();
    for (const char* shown : {"Write DosingSetpoint?", "Server", "Plant PLC · opc.tcp://plc7:4841/ua", "NodeId",
                              "ns=2;s=Dosing.DosingSetpoint", "nsu=urn:plant;s=Dosing.DosingSetpoint", "1 → 1.25 mg/L",
                              "Variant", "Double", "AttributeId 13 · IndexRange null · DataValue 0x01",
                              "Read Value back with MaxAge 0 and compare"})
        EXPECT_TRUE(f.shows(shown)) << shown;
    EXPECT_FALSE(f.shows("is a live plant")) << "no question off a live plant";

    // Read back off for the connection: the dialog does not promise a read that never comes.
    d.read_back = false;
    // The same dialog is drawn again, so the line about reading back must follow the state at each
    // frame and not the state at opening.
    f.frame();
    EXPECT_FALSE(f.shows("Read Value back"));
    EXPECT_TRUE(f.shows("Nothing: read back is off for this connection"));
}

// The screen squeezes blanks out, so the Value row's new value is checked as the text it draws.
TEST(DialogWrite, TheNewValueShowsAStringWithTheBlanksItIsSentWith) {
    using ScalarKind = opc_core::BuiltinType;
    struct Case {
        ScalarKind kind;
        bool array;
        std::string typed;
        std::string shown;
    };
    // Numbers are shown as parsed, so " 1.25 " loses its blanks and the Int16 list is joined anew.
    // For strings blanks are part of the value: " a, b " holds the elements " a" and " b ", and
    // joining them with a bare comma and blank would not give the typed text back.
    const Case cases[] = {
        {ScalarKind::Double, false, " 1.25 ", "1.25"},
        {ScalarKind::String, false, " ABC ", " ABC "},
        {ScalarKind::String, true, " a, b ", " a, b "},
        {ScalarKind::Int16, true, " 1, 2 ", "1, 2"},
    };
    for (const Case& c : cases) {
        operations::WriteDialogState d = setpoint_write(Guard::None, c.typed);
        // The helper prepared the text as a Double, which fails for " ABC ", so the write is
        // prepared again with the kind of the row.
        d.prepared = opc_ui::value_entry::prepare_write({c.kind, c.array, c.typed, "", std::nullopt, ""});
        d.value = d.prepared->value;
        EXPECT_EQ(opc_ui::value_entry::new_value_text(d), c.shown) << c.typed;
    }
}

// The name falls back from display name to label to NodeId text. If it could be empty, an empty
// field would already match it and the question on a live plant would answer itself.
TEST(DialogWrite, TheNameToTypeIsTheDisplayNameAndNeverEmpty) {
    operations::WriteDialogState d = setpoint_write(Guard::LivePlant);
    d.node_label = "Setpoint";
    EXPECT_EQ(opc_ui::value_entry::write_node_name(d), "DosingSetpoint");
    d.node_display_name.clear();
    EXPECT_EQ(opc_ui::value_entry::write_node_name(d), "Setpoint");
    d.node_label.clear();
    EXPECT_EQ(opc_ui::value_entry::write_node_name(d), "ns=2;s=Dosing.DosingSetpoint");
}

TEST(DialogWrite, TheWriteButtonWaitsForAValueAndOnALivePlantForItsName) {
    struct Case {
        const char* what;
        Guard guard;
        const char* input;
        const char* typed;
        bool enabled;
    };
    // Two conditions are combined: there must be a value, and on a live plant the typed name must
    // match. Blanks around the name are ignored, but letter case and length count. The last row
    // shows that the right name does not make up for a missing value.
    const std::vector<Case> cases{
        {"confirming connection", Guard::None, "1.25", "", true},
        {"no value", Guard::None, "1,25", "", false},
        {"live plant, nothing typed", Guard::LivePlant, "1.25", "", false},
        {"live plant, other case", Guard::LivePlant, "1.25", "dosingsetpoint", false},
        {"live plant, part of the name", Guard::LivePlant, "1.25", "DosingSet", false},
        {"live plant, blanks around", Guard::LivePlant, "1.25", "  DosingSetpoint ", true},
        {"live plant, no value", Guard::LivePlant, "abc", "DosingSetpoint", false},
    };
    for (const Case& c : cases) {
        operations::WriteDialogState d = setpoint_write(c.guard, c.input);
        d.typed_name.typed = c.typed;
        DialogFrames f = write_frames(d);
        f.frame();
        EXPECT_EQ(f.shows("is a live plant"), c.guard == Guard::LivePlant) << c.what;
        EXPECT_EQ(write_clickable(f, "Write DosingSetpoint"), c.enabled) << c.what;
        // Button and Enter are both tried in each row. Where the write is not ready, neither may
        // move it; where it is, the click requests it and the Enter that follows must leave it at
        // Requested.
        f.click("Write DosingSetpoint");
        f.press(tessel_ui::Key::Enter);
        // Requesting does not close the dialog, since it stays to show how the write goes.
        EXPECT_TRUE(f.open) << c.what;
        EXPECT_EQ(d.phase, c.enabled ? WritePhase::Requested : WritePhase::Editing) << c.what;
    }
}

TEST(DialogWrite, OnlyTheNameTypedBackAnswersTheLivePlant) {
    struct Way {
        const char* name;
        std::function<void(DialogFrames&)> request;
    };
    // Two ways to give the same answer; each starts from a fresh state, so one cannot lean on the
    // other.
    const std::vector<Way> ways{
        {"the button", [](DialogFrames& f) { f.click("Write DosingSetpoint"); }},
        {"Enter in the field", [](DialogFrames& f) { f.press(tessel_ui::Key::Enter); }},
    };
    for (const Way& way : ways) {
        operations::WriteDialogState d = setpoint_write(Guard::LivePlant);
        DialogFrames f = write_frames(d);
        f.frame();
        f.frame();
        // The blank at the end stays in the field as typed and is dropped only for the comparison.
        f.harness.type_text("DosingSetpoint ");
        f.frame();
        EXPECT_EQ(d.typed_name.typed, "DosingSetpoint ") << way.name << ": the field takes the keyboard when it opens";
        way.request(f);
        EXPECT_TRUE(f.open) << way.name;
        EXPECT_EQ(d.phase, WritePhase::Requested) << way.name;
        // The request records that the question was asked and answered, and the phase alone could
        // not tell that.
        EXPECT_EQ(d.consent, opc_ui::value_entry::Consent::Confirmed) << way.name;
    }
    // Off a live plant the same press requests the write but must not claim a consent that nobody
    // gave.
    operations::WriteDialogState d = setpoint_write(Guard::None);
    DialogFrames f = write_frames(d);
    f.click("Write DosingSetpoint");
    EXPECT_EQ(d.phase, WritePhase::Requested);
    EXPECT_EQ(d.consent, opc_ui::value_entry::Consent::NotAsked) << "no question was asked off a live plant";
}

TEST(DialogWrite, CancelEscapeTheCloseButtonAndTheBackdropSendNothing) {
    // All four ways out run against a new dialog each, and a failure reports the index into this
    // list.
    const std::vector<std::function<void(DialogFrames&)>> ways{
        [](DialogFrames& f) { f.click("Cancel"); },
        [](DialogFrames& f) { f.click(close_button); },
        [](DialogFrames& f) { f.press(tessel_ui::Key::Escape); },
        click_backdrop,
    };
    for (std::size_t way = 0; way < ways.size(); ++way) {
        operations::WriteDialogState d = setpoint_write(Guard::LivePlant);
        // The name is already typed, so the Write button is ready. What keeps the write from being
        // requested is then the way out itself, not a guard.
        d.typed_name.typed = "DosingSetpoint";
        DialogFrames f = write_frames(d);
        f.frame();
        ways[way](f);
        EXPECT_FALSE(f.open) << way;
        // The phase must still be Editing, because Requested is what the send picks up.
        EXPECT_EQ(d.phase, WritePhase::Editing) << way;
    }
}

TEST(DialogWrite, ABusyWriteCannotBeClosedAndShowsWhereItStands) {
    // Both phases between the press and the outcome are covered: waiting to be sent, and waiting
    // for the server.
    for (const WritePhase busy : {WritePhase::Requested, WritePhase::Sent}) {
        operations::WriteDialogState d = setpoint_write(Guard::LivePlant);
        d.phase = busy;
        // The braces nest as lines, then the spans of a line, each with a style and a text, and
        // last the tone of the line.
        d.result_lines = {{{{SpanStyle::Plain, "Write to DosingSetpoint…"}}, LineTone::Neutral}};
        DialogFrames f = write_frames(d);
        f.frame();
        EXPECT_FALSE(write_clickable(f, "Write DosingSetpoint"));
        EXPECT_FALSE(write_clickable(f, "Cancel"));
        EXPECT_FALSE(f.shows("is a live plant")) << "the question is answered";
        EXPECT_TRUE(f.shows("Write to DosingSetpoint…"));
        // The four ways out that close an editing dialog are tried one after the other on the same
        // dialog, and none may close it or change the phase.
        f.click("Cancel");
        f.click(close_button);
        f.press(tessel_ui::Key::Escape);
        click_backdrop(f);
        EXPECT_TRUE(f.open);
        EXPECT_EQ(d.phase, busy);
    }
}

TEST(DialogWrite, ADoneWriteShowsItsOutcomeAndDoneClosesIt) {
    operations::WriteDialogState d = setpoint_write(Guard::None);
    d.phase = WritePhase::Finished;
    // The three spans have different styles but must read as one line, "WriteResponse Good
    // 0x00000000".
    d.result_lines = {{{{SpanStyle::Plain, "WriteResponse "}, {SpanStyle::Value, "Good"}, {SpanStyle::Code, " 0x00000000"}},
                       LineTone::Success},
                      {{{SpanStyle::Plain, "Read back 1.25 mg/L · matches"}}, LineTone::Success}};
    DialogFrames f = write_frames(d);
    f.frame();
    // The button is gone altogether, not just disabled, so a finished write cannot be sent twice
    // from the same dialog.
    EXPECT_FALSE(f.harness.item("Write DosingSetpoint"));
    EXPECT_TRUE(f.shows("WriteResponse Good 0x00000000"));
    EXPECT_TRUE(f.shows("Read back 1.25 mg/L · matches"));
    f.click("Done");
    EXPECT_FALSE(f.open);
}

TEST(DialogWrite, AnOutOfRangeValueWarnsAndStillWrites) {
    operations::WriteDialogState d = setpoint_write(Guard::None, "12");
    // The helper passes no EURange, so the write is prepared again with 0 to 10, which puts 12
    // outside.
    d.prepared = opc_ui::value_entry::prepare_write(
        {opc_core::BuiltinType::Double, false, "12", "", opc_ui::value_entry::EngineeringRange{0, 10}, "mg/L"});
    d.value = d.prepared->value;
    ASSERT_TRUE(d.prepared->warning);
    DialogFrames f = write_frames(d);
    f.frame();
    EXPECT_TRUE(f.harness.item("write-warning"));
    EXPECT_TRUE(f.shows("Outside EURange 0…10 mg/L."));
    // The warning informs only: the value is still there and the button stays on.
    EXPECT_TRUE(write_clickable(f, "Write DosingSetpoint"));
}

// A write the editor sends at once has no dialog: the host's step leaves its state alone.
TEST(DialogWrite, AWriteSentAtOnceIsNotDrawnAndKeepsItsState) {
    operations::OperationState state;
    state.write_dialog = setpoint_write(Guard::None);
    // This flag is what keeps the dialog off the screen; the phase alone would have drawn a busy
    // dialog.
    state.write_dialog->confirm_first = false;
    state.write_dialog->phase = WritePhase::Sent;
    // The snapshot is empty, so the step finds no connection "plc" in it and must still keep the
    // write.
    const opc_ui::live::Snapshot snapshot;
    tessel_ui::testing::Harness harness;
    // This goes through the step of the host, which decides whether to draw at all, while the
    // other tests call the drawing directly.
    harness.frame_raw([&](tessel_ui::Context& ctx) { opc_ui::value_entry::write_dialog_step(state, snapshot, ctx); });
    harness.frame_raw([&](tessel_ui::Context& ctx) { opc_ui::value_entry::write_dialog_step(state, snapshot, ctx); });
    EXPECT_FALSE(harness.item("Cancel"));
    ASSERT_TRUE(state.write_dialog);
    EXPECT_EQ(state.write_dialog->phase, WritePhase::Sent);
}

// What the dialog requests reaches the send with its answer: a live plant's write goes out once
// the name was typed, and one on a connection turned read-only is refused with the sentence the
// dialog then shows.
TEST(DialogWrite, TheSendAsksTheGuardsWithTheDialogsAnswer) {
    // live_plant and read_only go into the saved profile, and refusal is the sentence expected
    // instead of a send, or std::nullopt when the write must go out.
    struct Row {
        const char* what;
        bool live_plant;
        bool read_only;
        std::optional<std::string> refusal;
    };
    const Row rows[] = {
        {"live plant, name typed", true, false, std::nullopt},
        {"read-only since it opened", false, true, std::string(opc_ui::value_entry::read_only_refusal)},
    };
    for (const Row& row : rows) {
        opc_ui_test::StoppedEngine engine;
        engine.connect("plc");
        opc_ui::store::Profile p = opc_ui_test::saved("plc", "Lab");
        p.safety.live_plant = row.live_plant;
        p.safety.read_only = row.read_only;
        // The profile is what the send checks. In the second row the dialog itself holds
        // Guard::None and so lets the press through, and the refusal can only come from the later
        // check.
        engine.live.store.profiles = {p};

        engine.ops.write_dialog = setpoint_write(row.live_plant ? Guard::LivePlant : Guard::None);
        operations::WriteDialogState& d = *engine.ops.write_dialog;
        d.typed_name.typed = "DosingSetpoint";
        DialogFrames f = write_frames(d);
        f.click("Write DosingSetpoint");
        ASSERT_EQ(d.phase, WritePhase::Requested) << row.what;
        // The id the next request would get is noted before the pass, so it can be compared with
        // what the pass did.
        const opc_engine::RequestId next = engine.peek_next_request();
        engine.pass();
        if (!row.refusal) {
            EXPECT_EQ(d.phase, WritePhase::Sent) << row.what;
            // The write carries the very id that was next, so it was the first request the pass
            // made.
            EXPECT_EQ(d.request, next) << row.what;
            f.frame();
            EXPECT_TRUE(f.shows("Write to DosingSetpoint…")) << row.what;
            continue;
        }
        EXPECT_EQ(d.phase, WritePhase::Finished) << row.what;
        // The next id has not moved, so no request of any kind was made for the refused write.
        EXPECT_EQ(engine.peek_next_request(), next) << row.what << ": nothing sent";
        f.frame();
        EXPECT_TRUE(f.shows(*row.refusal)) << row.what;
        // A refusal ends like any other outcome: the dialog stays open with the sentence until
        // Done is pressed.
        EXPECT_TRUE(write_clickable(f, "Done")) << row.what;
    }
}

}  // namespace
