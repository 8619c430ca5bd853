// Writes with read-back: the outcome of each kind of answer (result lines, notice, history record),
// and the dialog's way through the pass: refused before sending, sent, finished by its answer, by
// its session going away or by an answer that never comes.
#include "ops_fixture.hpp"
#include "toast_fields.hpp"

#include <opc_ui/operations/flow.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui::operations::engine_error_outcome;
using opc_ui::operations::LineTone;
using opc_ui_test::ToastFields;
using opc_ui_test::toast_fields;
using opc_ui::operations::other_answer_outcome;
using opc_ui::operations::ResultLine;
using opc_ui::operations::ResultSpan;
using opc_ui::operations::SpanStyle;
using opc_ui::operations::WriteDialogState;
using opc_ui::operations::WriteOutcome;
using opc_ui::operations::WritePhase;
using opc_ui::operations::WriteRecord;
namespace shared = opc_engine::engine::shared;
namespace icons = tessel_ui::icons;
using opc_core::Value;
using opc_core::Variant;
using Texts = std::vector<std::string>;
using namespace std::chrono_literals;

// Joins the spans with nothing between them, so every space, " · " and colon in an expected text
// has to come from the spans themselves. Styles are lost here; tests that care about them compare
// `spans` directly.
std::string line_text(const ResultLine& line) {
    std::string out;
    for (const ResultSpan& span : line.spans) out += span.text;
    return out;
}

Texts line_texts(const std::vector<ResultLine>& lines) {
    Texts out;
    for (const ResultLine& line : lines) out.push_back(line_text(line));
    return out;
}

// Kept apart from the texts so that a line with the right wording but the wrong tone fails on its
// own expectation.
std::vector<LineTone> tones(const std::vector<ResultLine>& lines) {
    std::vector<LineTone> out;
    for (const ResultLine& line : lines) out.push_back(line.tone);
    return out;
}

// A dialog ready to be judged or sent. `value` is what gets compared with the read-back and
// `input` is the text quoted in messages and kept in the record; nothing here ties them together,
// so a caller has to pass a matching pair. With `decimals` at 2, a scalar 12.5 is shown as
// "12.50". The phase keeps its default until a test sets it.
WriteDialogState dialog(Value value, std::string input) {
    WriteDialogState d;
    d.connection = "plc";
    d.node = opc_core::NodeId{2, std::string("Dosing.Setpoint")};
    d.history_key = "plc|Setpoint";
    d.connection_name = "Plant PLC";
    d.node_label = "Setpoint";
    d.unit = "mg/L";
    d.current_value_text = "1.20";
    d.input = std::move(input);
    d.value = std::move(value);
    d.decimals = 2;
    return d;
}

// An answer with two separate statuses: `status` is the write's own, `back_status` belongs to the
// read that followed. An empty `back` stands for a read that brought no value.
shared::Written written(std::uint32_t status, std::optional<Value> back, std::optional<std::uint32_t> back_status = {}) {
    opc_core::DataValue read_back;
    read_back.value = std::move(back);
    read_back.status = back_status;
    return shared::Written{status, read_back};
}

// The array names its element type apart from its elements, which lets a test pair the same
// numbers under Int32 and Double and see whether they still count as equal.
Value int32s(std::vector<Variant> elements) {
    return Value{opc_core::VariantArray{opc_core::BuiltinType::Int32, std::move(elements), std::nullopt}};
}
Value doubles(std::vector<Variant> elements) {
    return Value{opc_core::VariantArray{opc_core::BuiltinType::Double, std::move(elements), std::nullopt}};
}

// The 40 ms in both texts is the elapsed time that the table test passes to `written_outcome`;
// change one and the other must follow. A plain Good ends after the time, while other statuses add
// a colon and their description.
const std::string good_response = "WriteResponse Good 0x00000000 · 40 ms";
const std::string denied_response =
    "WriteResponse Bad_UserAccessDenied 0x801F0000 · 40 ms: User does not have permission to perform the requested "
    "operation.";

// Runs one dialog and one answer per row through `written_outcome`. The order named in the title
// shows in the refused rows: 1.2 written and 1.2 read back would match, yet the line says the
// write was refused, because a bad status settles the verdict before any values are compared.
TEST(OpsWriteOutcome, TheStatusIsJudgedBeforeTheValueReadBack) {
    struct Case {
        const char* what;
        Value value;
        const char* input;
        shared::Written answer;
        Texts lines;
        std::vector<LineTone> tones;
        std::string title;
        std::string_view icon;
    };
    using T = LineTone;
    // Equality is numeric, not by type or by displayed text. 12.5 is exact in binary, so Double
    // and Float agree. 0.1f widens to about 0.1000000015, so it diverges from the Double 0.1
    // although both show as 0.10. Int32 {1, 2} matches Double {1.0, 2.0}, but a different length
    // or a scalar in place of a one-element array does not. 0x00300000 has the Good severity in
    // its top two bits, so the value counts as written, though with a warning tone; 0x801F0000 is
    // Bad.
    const Case cases[] = {
        {"a Double read back as the same Float", Value{Variant{12.5}}, "12.5", written(0, Value{Variant{12.5f}}),
         {good_response, "Read back 12.50 mg/L · matches"}, {T::Success, T::Success}, "Setpoint written and verified",
         icons::check_circle_2},
        {"0.1 kept as a Float", Value{Variant{0.1}}, " 0.1 ", written(0, Value{Variant{0.1f}}),
         {good_response, "Read back 0.10 mg/L · diverges: the server did not keep the value that was written (0.1)."},
         {T::Success, T::Warning}, "Setpoint written, read back as 0.10", icons::alert_triangle},
        {"refused, and the node already held the value", Value{Variant{1.2}}, "1.2", written(0x801F0000u, Value{Variant{1.2}}),
         {denied_response, "Read back 1.20 mg/L · the write was refused, the node is as it was."}, {T::Failure, T::Warning},
         "Setpoint was not written", icons::x_circle},
        {"refused, the node holding another value", Value{Variant{1.5}}, "1.5", written(0x801F0000u, Value{Variant{1.2}}),
         {denied_response, "Read back 1.20 mg/L · the write was refused, the node is as it was."}, {T::Failure, T::Warning},
         "Setpoint was not written", icons::x_circle},
        {"clamped by the server", Value{Variant{3.0}}, "3", written(0x00300000u, Value{Variant{2.0}}),
         {"WriteResponse Good_Clamped 0x00300000 · 40 ms: The value written was accepted but was clamped.",
          "Read back 2.00 mg/L · diverges: the server did not keep the value that was written (3)."},
         {T::Warning, T::Warning}, "Setpoint written, read back as 2.00", icons::alert_triangle},
        {"a read-back without a value", Value{Variant{1.5}}, "1.5", written(0, std::nullopt, 0x80340000u),
         {good_response,
          "The read back failed (Bad_NodeIdUnknown 0x80340000): the node was written or not, this cannot say."},
         {T::Success, T::Warning}, "Setpoint written, read back as no value", icons::alert_triangle},
        {"Int32 elements read back as Doubles", int32s({Variant{1}, Variant{2}}), "1, 2",
         written(0, doubles({Variant{1.0}, Variant{2.0}})), {good_response, "Read back 1, 2 mg/L · matches"},
         {T::Success, T::Success}, "Setpoint written and verified", icons::check_circle_2},
        {"arrays of another length", int32s({Variant{1}, Variant{2}}), "1, 2", written(0, doubles({Variant{1.0}})),
         {good_response, "Read back 1 mg/L · diverges: the server did not keep the value that was written (1, 2)."},
         {T::Success, T::Warning}, "Setpoint written, read back as 1", icons::alert_triangle},
        {"a scalar read back for an array", int32s({Variant{1}}), "1", written(0, Value{Variant{1}}),
         {good_response, "Read back 1.00 mg/L · diverges: the server did not keep the value that was written (1)."},
         {T::Success, T::Warning}, "Setpoint written, read back as 1.00", icons::alert_triangle},
    };
    for (const Case& c : cases) {
        const WriteOutcome out = written_outcome(dialog(c.value, c.input), c.answer, 40);
        EXPECT_EQ(line_texts(out.lines), c.lines) << c.what;
        EXPECT_EQ(tones(out.lines), c.tones) << c.what;
        EXPECT_EQ(out.notice.title, c.title) << c.what;
        EXPECT_EQ(out.notice.icon, c.icon) << c.what;
        // The notice tells its verdict by title and icon alone; the tone stays None even for a
        // refused write.
        EXPECT_EQ(out.notice.kind, halvex::Tone::None) << c.what;
        // The second span of the first line is the status name, so a good write gives "Plant PLC ·
        // Good". This index relies on the span order that the next test spells out.
        EXPECT_EQ(out.notice.body, "Plant PLC · " + out.lines[0].spans[1].text) << c.what;
        // The record keeps the write's status, not the read's: the row whose read failed with
        // 0x80340000 still files 0.
        EXPECT_EQ(out.record.status, opc_core::StatusCode{c.answer.status}) << c.what;
        // A refusal is an answer with a status, so `error` stays empty even for it; that field is
        // for outcomes without a write result.
        EXPECT_FALSE(out.record.error) << c.what;
    }
}

TEST(OpsWriteOutcome, SpansCarryTheirStylesAndTheRecordWhatTheDialogHeld) {
    // The blanks and the tab around the input are there to show that the record files it trimmed,
    // as "1.5".
    WriteDialogState d = dialog(Value{Variant{1.5}}, "  1.5\t");
    d.unit.clear();
    const WriteOutcome out = written_outcome(d, written(0x801F0000u, Value{Variant{1.2}}), 0);
    using S = SpanStyle;
    // Name, code and surrounding text are separate spans because each has its own style; the
    // description is a span of its own, added after the time. An elapsed time of 0 is still
    // printed.
    EXPECT_EQ(out.lines[0].spans,
              (std::vector<ResultSpan>{{S::Plain, "WriteResponse "},
                                       {S::Value, "Bad_UserAccessDenied"},
                                       {S::Plain, " "},
                                       {S::Code, "0x801F0000"},
                                       {S::Plain, " · 0 ms"},
                                       {S::Plain, ": User does not have permission to perform the requested operation."}}));
    EXPECT_EQ(out.lines[1].spans, (std::vector<ResultSpan>{{S::Plain, "Read back "},
                                                            {S::Value, "1.20"},
                                                            {S::Plain, " · the write was refused, the node is as it was."}}))
        << "no unit, no unit suffix";
    EXPECT_EQ(out.record.node_label, "Setpoint");
    EXPECT_EQ(out.record.current_value_text, "1.20");
    EXPECT_EQ(out.record.input, "1.5");
    EXPECT_EQ(out.record.read_back_text, "1.20");
    EXPECT_EQ(out.record.node, d.node);

    // With read-back switched off, the missing value is expected: the line is neutral instead of a
    // warning, and the title drops "and verified" while keeping the check icon. The unit cleared
    // above plays no part here.
    d.read_back = false;
    const WriteOutcome off = written_outcome(d, shared::Written{0, std::nullopt}, 3);
    EXPECT_EQ(off.lines[1].spans,
              (std::vector<ResultSpan>{{S::Code, "Read back is off for this connection: the value was not read again."}}));
    EXPECT_EQ(off.lines[1].tone, LineTone::Neutral);
    EXPECT_EQ(toast_fields(off.notice), (ToastFields{"Setpoint written", "Plant PLC · Good", std::string(icons::check_circle_2)}));
    EXPECT_EQ(off.record.read_back_text, "");
}

// Covers answers that hold no write status. They split in two: those where the write surely did
// not go through, and a connection closed under way, where the server may already have acted and
// the outcome has to be left open.
TEST(OpsWriteOutcome, AnswersThatAreNoWriteResult) {
    const WriteDialogState d = dialog(Value{Variant{1.5}}, "1.5");
    struct Case {
        const char* what;
        WriteOutcome out;
        Texts lines;
        ToastFields notice;
        std::optional<std::string> error;
        std::optional<opc_core::StatusCode> status;
    };
    const std::string refused(icons::x_circle);
    // One sentence serves as the line, the tail of the notice and the record's error, so all three
    // have to change together.
    const std::string lost_with_connection =
        "No answer came (Bad_ConnectionClosed): the node was written or not, this cannot say.";
    // For an error with a status, the line and notice name the status while the record keeps the
    // engine's own message: 0x80260000 shows as Bad_SessionClosed and files "the server closed the
    // session". The lost answer is the exception, filing the sentence above and no status. Without
    // a status, the engine's message is shown as it came.
    const Case cases[] = {
        {"an engine error with a status", engine_error_outcome(d, {"the server closed the session", 0x80260000u}),
         {"The write did not go through: Bad_SessionClosed 0x80260000"},
         {"Setpoint was not written", "Plant PLC · Bad_SessionClosed", refused},
         "the server closed the session", opc_core::StatusCode{0x80260000u}},
        {"a write that found no session to go out on",
         engine_error_outcome(d, {"the session is not connected", 0x800D0000u}),
         {"The write did not go through: Bad_ServerNotConnected 0x800D0000"},
         {"Setpoint was not written", "Plant PLC · Bad_ServerNotConnected", refused},
         "the session is not connected", opc_core::StatusCode{0x800D0000u}},
        {"a write whose answer was lost with the connection",
         engine_error_outcome(d, {"the server closed the connection", 0x80AE0000u}),
         {lost_with_connection},
         {"Setpoint was not confirmed", "Plant PLC · " + lost_with_connection, std::string(icons::alert_triangle)},
         lost_with_connection, std::nullopt},
        {"an engine error without one", engine_error_outcome(d, {"unknown connection", std::nullopt}),
         {"The write did not go through: unknown connection"},
         {"Setpoint was not written", "Plant PLC · unknown connection", refused}, "unknown connection", std::nullopt},
        {"another kind of answer", other_answer_outcome(d), {"The engine answered something else."},
         {"Setpoint was not written", "Plant PLC", refused}, "unexpected answer", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_texts(c.out.lines), c.lines) << c.what;
        // Each of these outcomes is a single failure line, the unconfirmed one too; only its title
        // and warning icon set it apart.
        EXPECT_EQ(tones(c.out.lines), std::vector<LineTone>{LineTone::Failure}) << c.what;
        EXPECT_EQ(toast_fields(c.out.notice), c.notice) << c.what;
        EXPECT_EQ(c.out.record.error, c.error) << c.what;
        EXPECT_EQ(c.out.record.status, c.status) << c.what;
        EXPECT_EQ(c.out.record.read_back_text, "") << c.what;
    }
}

// The dialog on a connection "plc" of the stopped engine, asking for its write.
struct WriteRun : opc_ui_test::StoppedEngine {
    // The live entry and the dialog must name the same connection, or the pass finds no session to
    // write to. The phase Requested is what makes the next pass act on the dialog.
    WriteRun() {
        connect("plc");
        ops.write_dialog = dialog(Value{Variant{1.5}}, "1.5");
        ops.write_dialog->phase = WritePhase::Requested;
    }
    // Valid only while the dialog is open, since it dereferences the optional unchecked. Once a
    // pass may have closed the dialog, test `ops.write_dialog` instead.
    WriteDialogState& d() { return *ops.write_dialog; }
    // Sends the requested write; its request id.
    opc_engine::RequestId sent() {
        // The id has to be read before the pass, which draws it; afterwards the peek would already
        // name the following one.
        const opc_engine::RequestId next = peek_next_request();
        pass();
        EXPECT_EQ(d().phase, WritePhase::Sent);
        EXPECT_EQ(d().request, next);
        return next;
    }
};

// Each row spoils one precondition of a request that would otherwise be sent, then runs a single
// pass. Only an unparsed value returns to editing, without a line; the others finish with their
// reason.
TEST(OpsWriteDialog, ARequestNotSentEndsAtOnceOrGoesBackToEditing) {
    struct Case {
        const char* what;
        std::function<void(WriteRun&)> set_up;
        WritePhase phase;
        Texts lines;
    };
    // The read-only row also sets the consent to Confirmed, showing that a confirmation does not
    // lift read-only. The live-plant row leaves the consent at its default, which is not enough.
    // In the row with "plc2" the session of "plc" is still up, so the lookup must go by the
    // dialog's own connection.
    const Case cases[] = {
        {"a value that did not parse", [](WriteRun& r) { r.d().value.reset(); }, WritePhase::Editing, {}},
        {"no live connection", [](WriteRun& r) { r.disconnect("plc"); }, WritePhase::Finished,
         {"There is no live session to write to."}},
        {"another connection's name", [](WriteRun& r) { r.d().connection = "plc2"; }, WritePhase::Finished,
         {"There is no live session to write to."}},
        {"a read-only connection", [](WriteRun& r) {
             opc_ui::store::Profile p = opc_ui_test::saved("plc", "Lab");
             p.safety.read_only = true;
             r.live.store.profiles = {p};
             r.d().consent = opc_ui::value_entry::Consent::Confirmed;
         }, WritePhase::Finished, {"This connection is read-only."}},
        {"a live plant not confirmed", [](WriteRun& r) {
             opc_ui::store::Profile p = opc_ui_test::saved("plc", "Lab");
             p.safety.live_plant = true;
             r.live.store.profiles = {p};
         }, WritePhase::Finished, {"This connection is a live plant: confirm the change first."}},
    };
    for (const Case& c : cases) {
        WriteRun r;
        c.set_up(r);
        // Taken after the set-up and just before the pass, so that any id drawn in between comes
        // from the pass.
        const opc_engine::RequestId next = r.peek_next_request();
        r.pass();
        // `d()` below needs an open dialog. A failed ASSERT leaves the whole test, so the
        // remaining rows are then not run.
        ASSERT_TRUE(r.ops.write_dialog) << c.what;
        EXPECT_EQ(r.d().phase, c.phase) << c.what;
        EXPECT_EQ(line_texts(r.d().result_lines), c.lines) << c.what;
        if (!c.lines.empty()) {
            EXPECT_EQ(r.d().result_lines[0].tone, LineTone::Failure) << c.what;
        }
        // Ids are drawn in turn, so an unchanged next id shows that no request was made.
        EXPECT_EQ(r.peek_next_request(), next) << c.what << ": nothing sent";
        EXPECT_FALSE(r.d().sent_at) << c.what;
        // A write stopped before sending is told in the dialog only: no notice, and no history
        // record of something that never went out.
        EXPECT_TRUE(r.ops.notices.empty()) << c.what;
        EXPECT_TRUE(r.ops.write_history.empty()) << c.what;
    }
}

// Follows one write through its passes: sent, waiting, passing over a foreign answer, finished by
// its own, and left alone afterwards.
TEST(OpsWriteDialog, ASentWriteWaitsForItsAnswerAndFilesIt) {
    WriteRun r;
    const auto request = r.sent();
    EXPECT_EQ(line_texts(r.d().result_lines), Texts{"Write to Setpoint…"});
    // Exact equality works because the steady clock moves only when the test moves it.
    EXPECT_EQ(r.d().sent_at, r.steady);

    // 1500 µs pass before the answer, and the result line below shows 1 ms: the elapsed time is
    // cut to whole milliseconds, not rounded up.
    r.steady += 1500us;
    r.pass();
    EXPECT_EQ(r.d().phase, WritePhase::Sent) << "no answer yet";
    // The results are shared by all requests, so the dialog must look up its own id and not take
    // whichever answer is there.
    r.answer(opc_engine::RequestId{request.value + 1}, written(0, Value{Variant{9.0}}));  // not its id
    r.pass();
    EXPECT_EQ(r.d().phase, WritePhase::Sent);

    r.answer(request, written(0, Value{Variant{1.5}}));
    r.pass();
    EXPECT_EQ(r.d().phase, WritePhase::Finished);
    EXPECT_FALSE(r.d().sent_at);
    EXPECT_EQ(line_texts(r.d().result_lines), (Texts{"WriteResponse Good 0x00000000 · 1 ms", "Read back 1.50 mg/L · matches"}));
    ASSERT_EQ(r.ops.notices.size(), 1u);
    EXPECT_EQ(r.ops.notices[0].title, "Setpoint written and verified");
    ASSERT_EQ(r.ops.write_history.at("plc|Setpoint").size(), 1u);
    // The record is stamped from the wall clock, whereas the duration came from the steady one.
    EXPECT_EQ(r.ops.write_history.at("plc|Setpoint")[0].time_ms, r.wall_ms);
    // Filing an answer marks it as taken, but the entry is still in the results; `at` would throw
    // otherwise.
    EXPECT_TRUE(r.live.shared->read([&](const shared::State& s) { return s.results.at(request).taken; }));

    // Emptied so that a second notice would stand out. The answer is still in the shared state, so
    // this pass shows that the Finished phase keeps it from being filed twice.
    r.ops.notices.clear();
    r.pass();
    EXPECT_TRUE(r.ops.notices.empty()) << "a finished write is not finished again";
    EXPECT_EQ(r.ops.write_history.at("plc|Setpoint").size(), 1u);
}

// Here the request has already gone out, so every ending is "not confirmed" and never "not
// written", and each one is also filed in the history.
TEST(OpsWriteDialog, AWriteInFlightEndsWhenItsSessionGoesOrNoAnswerComes) {
    const Texts gone{"The session is gone"};
    const Texts no_answer{"No answer came within 25 s: the node was written or not, this cannot say."};
    struct Case {
        const char* what;
        std::function<void(WriteRun&)> meanwhile;
        Texts lines;  // empty: still waiting
    };
    // Without a saved profile the limit is 25 s and inclusive: at 24.999 s the write still waits,
    // at 25 s it ends. With a saved timeout of 60 s it is still waiting after 100 s, so the limit
    // follows the profile and is longer than the timeout itself. A closed connection or a timeout
    // reported by the engine ends the wait at once, with the status name in the line.
    const Case cases[] = {
        {"the connection left the live state", [](WriteRun& r) { r.disconnect("plc"); }, gone},
        {"just before the limit", [](WriteRun& r) { r.steady += 25s - 1ms; }, {}},
        {"at the limit of the default request timeout", [](WriteRun& r) { r.steady += 25s; }, no_answer},
        {"the connection closed before the answer came", [](WriteRun& r) {
             r.answer(*r.d().request, shared::Failed{{"the server closed the connection", 0x80AE0000u}});
         }, {"No answer came (Bad_ConnectionClosed): the node was written or not, this cannot say."}},
        {"the engine gave up waiting for the answer", [](WriteRun& r) {
             r.answer(*r.d().request, shared::Failed{{"no response within 25000 ms", 0x800A0000u}});
         }, {"No answer came (Bad_Timeout): the node was written or not, this cannot say."}},
        {"a saved request timeout", [](WriteRun& r) {
             opc_ui::store::Profile p = opc_ui_test::saved("plc", "Lab");
             p.advanced.request_timeout_ms = 60'000;
             r.live.store.profiles = {p};
             r.steady += 100s;
         }, {}},
    };
    for (const Case& c : cases) {
        WriteRun r;
        r.sent();
        c.meanwhile(r);
        r.pass();
        // No expected lines means the write must still be in flight, so there is no notice or
        // record to look at.
        if (c.lines.empty()) {
            EXPECT_EQ(r.d().phase, WritePhase::Sent) << c.what;
            EXPECT_TRUE(r.ops.notices.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(r.d().phase, WritePhase::Finished) << c.what;
        EXPECT_EQ(line_texts(r.d().result_lines), c.lines) << c.what;
        ASSERT_EQ(r.ops.notices.size(), 1u) << c.what;
        EXPECT_EQ(toast_fields(r.ops.notices[0]),
                  (ToastFields{"Setpoint was not confirmed", "Plant PLC · " + c.lines[0], std::string(icons::alert_triangle)}))
            << c.what;
        ASSERT_EQ(r.ops.write_history.at("plc|Setpoint").size(), 1u) << c.what;
        // The record's error is the very line shown in the dialog.
        EXPECT_EQ(r.ops.write_history.at("plc|Setpoint")[0].error, c.lines[0]) << c.what;
    }
}

// Checks the cap on the history first, then the two settings that close the dialog once its write
// is done.
TEST(OpsWriteDialog, TheHistoryKeepsTwoHundredWritesPerKeyAndTheDialogMayClose) {
    WriteRun r;
    auto& history = r.ops.write_history["plc|Setpoint"];
    const auto record = [](std::string input) {
        WriteRecord out;
        out.input = std::move(input);
        return out;
    };
    // Fills the key exactly to its cap with the inputs "0" to "199". The write then makes 201, so
    // "0" falls off the front, "1" becomes the oldest and "1.5" is added at the back.
    for (int i = 0; i < 200; ++i) history.push_back(record(std::to_string(i)));
    // A second key shows that the cap counts per key: its lone record survives the trimming of the
    // full one.
    r.ops.write_history["other"].push_back(record("kept"));
    // `sent()` runs first as an argument, so the request is out and its id known before the answer
    // is stored under it.
    r.answer(r.sent(), written(0, Value{Variant{1.5}}));
    r.pass();
    ASSERT_EQ(r.ops.write_history.at("plc|Setpoint").size(), 200u);
    EXPECT_EQ(r.ops.write_history.at("plc|Setpoint").front().input, "1") << "the oldest dropped";
    EXPECT_EQ(r.ops.write_history.at("plc|Setpoint").back().input, "1.5");
    EXPECT_EQ(r.ops.write_history.at("other").size(), 1u);
    EXPECT_TRUE(r.ops.write_dialog) << "stays open to show its lines";

    // Either setting alone is enough: the one for all writes in `ops` or the one on this dialog.
    // The answer used is a refusal, so closing does not depend on success, and the notice and
    // history record are what remains to tell of it.
    for (const bool plugin_wide : {true, false}) {
        WriteRun closing;
        if (plugin_wide) closing.ops.close_after_write = true;
        else closing.d().close_when_done = true;
        closing.answer(closing.sent(), written(0x801F0000u, Value{Variant{1.2}}));
        closing.pass();
        EXPECT_FALSE(closing.ops.write_dialog) << plugin_wide;
        EXPECT_EQ(closing.ops.notices.size(), 1u) << "its outcome is still told";
        EXPECT_EQ(closing.ops.write_history.at("plc|Setpoint").size(), 1u);
    }
}

}  // namespace
