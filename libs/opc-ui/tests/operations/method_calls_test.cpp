// Method calls against the real plug-in, its engine's connections recording what they get: what a
// pending call sends, the outcome and notice of every kind of answer, the refusals (no session, a
// read-only connection, a live plant not confirmed) and the ends that never leave a form busy: a
// connection that leaves, an answer that never comes. Last, the method-call dialog's phase.
#include "ops_method_run.hpp"

#include <opc_ui/operations/requests.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using opc_ui_test::MethodRun;
using opc_ui_test::Texts;
namespace engine = opc_ui_test::engine;
using opc_ui_test::method;
namespace shared = opc_ui_test::shared;
using namespace std::chrono_literals;
namespace operations = opc_ui::operations;
using opc_core::NodeId;
using opc_core::StatusCode;
using opc_core::Value;
using opc_core::Variant;
using opc_ui::value_entry::Consent;

// The object every call in these tests is made on; the method's node comes from the form's key.
const NodeId calls_pump{2, std::string("Pump")};

// A form of `key` that asks to call with these inputs, as the call view leaves it.
operations::CallForm& ask_call(MethodRun& run, const operations::NodeKey& key, std::vector<Value> inputs,
                        Consent consent = Consent::NotAsked) {
    // Creates the form on first use, so later reads through `at` find it. The label and connection
    // name set below are the words that show up in the notices.
    operations::CallForm& form = run.ops().call_forms[key];
    form.label = "Start";
    form.connection_name = "Plant PLC";
    form.pending_call = operations::PendingCall{calls_pump, std::move(inputs), consent};
    // Set together with the pending call, as the view would; the plug-in has to clear it on every
    // way a call can end, and the tests check that it does.
    form.busy = true;
    return form;
}

// One answer fed to a running call, with the outcome the form must hold and the single toast that
// must appear.
struct CallAnswerCase {
    const char* name;
    shared::Outcome answer;
    operations::CallOutcome outcome;  // elapsed left 0: every case is answered 250 ms after the send
    std::string toast;
};

// The answers fall into three groups. A Called keeps its input results, outputs and status even
// when refused, and Uncertain counts as refused. A Failed normally keeps its text and status and
// reads "was not called". Where the answer was lost (connection closed, channel closed, timeout)
// the method may have run, so the text is replaced, the status is dropped and the toast reads "was
// not confirmed".
std::vector<CallAnswerCase> call_answer_cases() {
    // Matches the inputs 1.5 and 2.25 that the test sends, but nothing adds them up: the answer is
    // handed in by the test.
    const Value sum{Variant{3.75}};
    return {
        {"good_with_outputs", shared::Called{0, {0, 0}, {sum}},
         {{StatusCode{0}, StatusCode{0}}, {sum}, std::nullopt, StatusCode{0}, 0}, "Start called: Plant PLC \u00b7 Good"},
        {"good_without_outputs", shared::Called{0, {}, {}}, {{}, {}, std::nullopt, StatusCode{0}, 0},
         "Start called: Plant PLC \u00b7 Good"},
        {"refused_keeps_what_came_back", shared::Called{0x80750000u, {0x80740000u}, {sum}},
         {{StatusCode{0x80740000u}}, {sum}, std::nullopt, StatusCode{0x80750000u}, 0}, "Start refused: Bad_MethodInvalid"},
        {"uncertain_is_refused", shared::Called{0x40000000u, {}, {}}, {{}, {}, std::nullopt, StatusCode{0x40000000u}, 0},
         "Start refused: Uncertain"},
        {"engine_error_with_status", shared::Failed{{"the server refused", 0x801F0000u}},
         {{}, {}, "the server refused", StatusCode{0x801F0000u}, 0},
         "Start was not called: Bad_UserAccessDenied (0x801F0000): the server refused"},
        {"engine_error_without_status", shared::Failed{{"The request timed out", std::nullopt}},
         {{}, {}, "The request timed out", std::nullopt, 0}, "Start was not called: The request timed out"},
        {"never_sent_without_a_session", shared::Failed{{"the session is not connected", 0x800D0000u}},
         {{}, {}, "the session is not connected", StatusCode{0x800D0000u}, 0},
         "Start was not called: Bad_ServerNotConnected (0x800D0000): the session is not connected"},
        {"answer_lost_with_the_connection", shared::Failed{{"the server closed the connection", 0x80AE0000u}},
         {{}, {}, "No answer came (Bad_ConnectionClosed): the method may or may not have run.", std::nullopt, 0},
         "Start was not confirmed: No answer came (Bad_ConnectionClosed): the method may or may not have run."},
        {"answer_lost_with_the_channel", shared::Failed{{"the channel was closed", 0x80860000u}},
         {{}, {}, "No answer came (Bad_SecureChannelClosed): the method may or may not have run.", std::nullopt, 0},
         "Start was not confirmed: No answer came (Bad_SecureChannelClosed): the method may or may not have run."},
        {"answer_timed_out", shared::Failed{{"no response within 25000 ms", 0x800A0000u}},
         {{}, {}, "No answer came (Bad_Timeout): the method may or may not have run.", std::nullopt, 0},
         "Start was not confirmed: No answer came (Bad_Timeout): the method may or may not have run."},
        {"another_kind", shared::Values{}, {{}, {}, std::string(operations::failure::something_else), std::nullopt, 0},
         "Start was not called: Plant PLC"},
    };
}

// Follows each call through its three states: pending, in flight after one frame, and finished
// after the answer, with busy held until the end.
TEST(MethodCalls, EveryAnswerBecomesTheFormsOutcomeAndOneNotice) {
    MethodRun run;
    for (const CallAnswerCase& c : call_answer_cases()) {
        SCOPED_TRACE(c.name);
        // The case's name serves as the method's id, so each case gets a form of its own within
        // the one shared run.
        const operations::NodeKey key{"plant", method(c.name)};
        ask_call(run, key, {Value{Variant{1.5}}, Value{Variant{2.25}}});
        run.tick();
        const operations::CallForm& form = run.ops().call_forms.at(key);
        // The request id needed for the answer exists only while the call is in flight, so the
        // test stops here if nothing was sent.
        ASSERT_TRUE(form.in_flight);
        EXPECT_FALSE(form.pending_call);
        EXPECT_TRUE(form.busy);
        EXPECT_EQ(form.in_flight->sent_at, run.now);
        EXPECT_EQ(run.frames(), Texts{}) << "nothing to say while the call runs";
        // The run's clock is moved by hand before the answer is given, which makes the elapsed
        // time exactly 250 ms on any machine.
        run.now += 250ms;
        run.answer(form.in_flight->request, c.answer);
        EXPECT_EQ(run.frames(), Texts{c.toast});
        ASSERT_TRUE(form.outcome);
        operations::CallOutcome expected = c.outcome;
        // Filled in here because the table leaves it 0 for all cases.
        expected.elapsed_ms = 250;
        EXPECT_EQ(*form.outcome, expected);
        EXPECT_FALSE(form.in_flight);
        EXPECT_FALSE(form.busy);
    }
}

// Compares the command the connection received with the form field by field, so a swap of object
// and method would show.
TEST(MethodCalls, TheCallCarriesTheObjectTheMethodAndTheInputs) {
    MethodRun run;
    const operations::NodeKey key{"plant", method("Pump.Start")};
    // One scalar and one array, since a Value can hold either and both must arrive unchanged.
    const std::vector<Value> inputs{Value{Variant{std::int32_t{3}}},
                                    Value{opc_core::VariantArray{opc_core::BuiltinType::Boolean, {{Variant{true}}}, {}}}};
    ask_call(run, key, inputs);
    run.tick();
    const auto sent = run.commands_of<engine::Call>(1);
    ASSERT_EQ(sent.size(), 1u);
    const auto& call = std::get<engine::Call>(sent[0]);
    EXPECT_EQ(call.conn, run.conn("plant"));
    // The id in the command and the one the form waits on must agree, or the answer would never
    // reach the form.
    EXPECT_EQ(call.request, run.ops().call_forms.at(key).in_flight->request);
    EXPECT_EQ(call.object, calls_pump);
    EXPECT_EQ(call.method, key.node);
    EXPECT_EQ(call.inputs, inputs);
}

// A refusal must clear the pending call as well as busy, or the same call would be tried again on
// the next frame. Its outcome has a message but no status and no elapsed time, as nothing was
// sent.
TEST(MethodCalls, RefusedCallsSendNothingAndEndAtOnce) {
    struct Case {
        const char* name;
        const char* connection;
        Consent consent;
        std::string message;
        // Empty for the connection that was never started: that refusal shows in the form's
        // outcome only, without a toast.
        Texts toasts;
    };
    const Case cases[] = {
        {"never_started", "idle", Consent::NotAsked, std::string(operations::failure::no_session_to_call), {}},
        {"read_only", "locked", Consent::NotAsked, "This connection is read-only.",
         {"Start was not called: This connection is read-only."}},
        {"read_only_even_confirmed", "locked", Consent::Confirmed, "This connection is read-only.",
         {"Start was not called: This connection is read-only."}},
        {"live_plant_not_confirmed", "line", Consent::NotAsked,
         "This connection is a live plant: confirm the change first.",
         {"Start was not called: This connection is a live plant: confirm the change first."}},
    };
    MethodRun run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const operations::NodeKey key{c.connection, method(c.name)};
        ask_call(run, key, {});
        // Taken before the frames run, so that only commands recorded after the request count
        // against the refusal.
        const std::size_t mark = run.recorder->count();
        const Texts toasts = run.frames();
        const operations::CallForm& form = run.ops().call_forms.at(key);
        EXPECT_FALSE(form.pending_call || form.in_flight || form.busy);
        ASSERT_TRUE(form.outcome);
        EXPECT_EQ(*form.outcome, (operations::CallOutcome{{}, {}, c.message, std::nullopt, 0}));
        EXPECT_EQ(toasts, c.toasts);
        // `idle` was never started, so the check of what was sent is made for the other
        // connections only. The std::string makes this a comparison of text rather than of
        // pointers.
        if (c.connection != std::string("idle")) {
            EXPECT_EQ(run.sent_since(mark, c.connection), Texts{});
        }
    }
    // The live plant's call goes once the user confirmed it.
    const operations::NodeKey confirmed{"line", method("Confirmed")};
    // The counterpart to the last refused case: the same connection, with only the consent
    // changed, lets the call through.
    ask_call(run, confirmed, {}, Consent::Confirmed);
    run.tick();
    EXPECT_TRUE(run.ops().call_forms.at(confirmed).in_flight);
    EXPECT_EQ(run.commands_of<engine::Call>(1, "line").size(), 1u);
}

// The call is already in flight when its session goes, so it can't be reported as not called.
TEST(MethodCalls, ACallWhoseSessionLeavesEndsWithTheSessionGone) {
    MethodRun run;
    const operations::NodeKey key{"plant", method("Pump.Start")};
    ask_call(run, key, {});
    run.tick();
    ASSERT_TRUE(run.ops().call_forms.at(key).in_flight);
    run.now += 40ms;
    // The entry is taken out directly and no answer is stored, so the call can end only because
    // the plug-in notices that its connection is missing.
    std::erase_if(opc_ui_test::PluginProbe::live(*run.plugin).live_entries, [](const auto& e) { return e.id == "plant"; });
    const std::string gone = "The session is gone: the method may or may not have run.";
    EXPECT_EQ(run.frames(), Texts{"Start was not confirmed: " + gone});
    const operations::CallForm& form = run.ops().call_forms.at(key);
    EXPECT_FALSE(form.in_flight || form.busy);
    // The 40 ms between sending and losing the session still count as elapsed, while the status
    // stays empty because no server gave one.
    EXPECT_EQ(*form.outcome, (operations::CallOutcome{{}, {}, gone, std::nullopt, 40}));
}

// Tests both sides of the limit: one millisecond before it the form still waits without a word,
// and exactly at it the call ends, so the limit itself is already too late.
TEST(MethodCalls, ACallWithoutAnAnswerEndsAtTheTimeLimit) {
    MethodRun run;
    const operations::NodeKey key{"plant", method("Pump.Start")};
    ask_call(run, key, {});
    run.tick();
    run.now += operations::call_answer_limit - 1ms;
    EXPECT_EQ(run.frames(), Texts{});
    EXPECT_TRUE(run.ops().call_forms.at(key).busy) << "still within the limit";
    run.now += 1ms;
    const std::string no_answer = "No answer came within 11 minutes: the method may or may not have run.";
    EXPECT_EQ(run.frames(), Texts{"Start was not confirmed: " + no_answer});
    const operations::CallForm& form = run.ops().call_forms.at(key);
    EXPECT_FALSE(form.in_flight || form.busy);
    EXPECT_EQ(form.outcome->message, no_answer);
    // 11 minutes × 60 s × 1000 ms = 660,000, the same limit the message names.
    EXPECT_EQ(form.outcome->elapsed_ms, 660'000u);
}

// Both answers are stored before the next frame, so a single pass has to match each to its form by
// request id. One is good and one refused, which makes a mix-up visible.
TEST(MethodCalls, TwoCallsAnsweredInOneFrameEachGetTheirOwnOutcome) {
    MethodRun run;
    const operations::NodeKey start{"plant", method("Pump.Start")};
    const operations::NodeKey stop{"plant", method("Pump.Stop")};
    ask_call(run, start, {});
    // Overwrites the label ask_call sets, before the frame that sends, so that the two toasts can
    // be told apart.
    ask_call(run, stop, {}).label = "Stop";
    run.tick();
    run.answer(run.ops().call_forms.at(start).in_flight->request, shared::Called{0, {}, {Value{Variant{true}}}});
    run.answer(run.ops().call_forms.at(stop).in_flight->request, shared::Called{0x80750000u, {}, {}});
    Texts toasts = run.frames();
    // Sorted because the test does not depend on which form is handled first within the frame.
    std::sort(toasts.begin(), toasts.end());
    EXPECT_EQ(toasts, (Texts{"Start called: Plant PLC \u00b7 Good", "Stop refused: Bad_MethodInvalid"}));
    EXPECT_EQ(run.ops().call_forms.at(start).outcome->outputs, std::vector<Value>{Value{Variant{true}}});
    EXPECT_EQ(run.ops().call_forms.at(stop).outcome->status, StatusCode{0x80750000u});
}

// Drives the dialog's phase by hand and looks at what the frames make of it: Requested ends as
// Finished once the calls were handled, and Sent ends as Finished only with the answer to the
// dialog's own method.
TEST(MethodCalls, TheCallDialogFinishesWhenSentAndAgainWhenAnswered) {
    MethodRun run;
    const operations::NodeKey key{"plant", method("Pump.Start")};
    // No form has a pending call yet, so a dialog left in Requested must not hang when there is
    // nothing to send.
    run.ops().call_dialog = operations::CallDialogState{true, "plant", key.node, opc_ui::operations::WritePhase::Requested};
    run.tick();
    EXPECT_EQ(run.ops().call_dialog->phase, opc_ui::operations::WritePhase::Finished) << "even with no call in any form";

    ask_call(run, key, {});
    // Set back by hand, since the frame before left the dialog Finished and the check below would
    // pass without anything happening.
    run.ops().call_dialog->phase = opc_ui::operations::WritePhase::Requested;
    run.tick();
    EXPECT_EQ(run.ops().call_dialog->phase, opc_ui::operations::WritePhase::Finished);
    // Puts the dialog in the phase that waits for an answer, while the call of `key` is still in
    // flight from the frame above.
    run.ops().call_dialog->phase = opc_ui::operations::WritePhase::Sent;
    // Another method's answer leaves the dialog alone; its own finishes it.
    const operations::NodeKey other{"plant", method("Pump.Stop")};
    ask_call(run, other, {});
    run.tick();
    run.answer(run.ops().call_forms.at(other).in_flight->request, shared::Called{0, {}, {}});
    run.tick();
    EXPECT_EQ(run.ops().call_dialog->phase, opc_ui::operations::WritePhase::Sent);
    // The call sent several frames earlier is answered only now; its key has the dialog's
    // connection and node, so this answer closes the wait.
    run.answer(run.ops().call_forms.at(key).in_flight->request, shared::Called{0, {}, {}});
    run.tick();
    EXPECT_EQ(run.ops().call_dialog->phase, opc_ui::operations::WritePhase::Finished);
}

}  // namespace
