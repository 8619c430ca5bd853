// The call view before its method is read, when it cannot be read, on guarded connections, and
// what typing and a press change: the facts asked for once, the failure and read-only notices, the
// call bar's notes, the guarded press that asks first, the press that records the call, an edit
// that reaches the form, and the texts that start again when the number of inputs changes.
#include "call_view_screen.hpp"
#include "screen_text.hpp"

#include <tessel_ui/keys.hpp>

#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using call_fixture::CallScreen;
namespace operations = opc_ui::operations;
namespace call = opc_ui::call;
using opc_core::Value;
using opc_core::Variant;
using opc_ui::live::Guard;
using opc_ui_test::squeezed;

// Runs the call view through its states by changing the operations state or the connection between
// frames and checking what is drawn and what is written back. The view reports its wishes through
// that shared state: it adds to method_requests when facts are missing, opens call_dialog when a
// press must be confirmed, and fills the form's pending_call when it need not. The tests therefore
// set facts, guard and input texts first, draw, act, and then look at the state or draw again to
// see the effect. A table of cases gets a fresh CallScreen per case, so nothing carries over
// between them.
TEST(CallViewStates, BeforeTheMethodIsReadTheFactsAreAskedForOnce) {
    CallScreen s;
    s.draw();
    s.draw();
    // Two frames have passed without an answer, so a view that asked on every frame would have
    // left the key here twice.
    EXPECT_EQ(s.ops.method_requests, std::vector<operations::NodeKey>{s.key()});
    EXPECT_EQ(s.text("call-reading"), "Readingthemethod'sarguments\u2026");
    EXPECT_EQ(s.text("call-header"),
              squeezed("F201.StartBackwash. Arguments come from the method's InputArguments and OutputArguments properties."))
        << "no description before the method is read";
    EXPECT_FALSE(s.harness.item("call-card"));

    // Emptying the list makes a new request visible, and the pending facts must be enough to hold
    // it back.
    s.ops.method_requests.clear();
    s.ops.method_facts[s.key()] = operations::MethodPending{};
    s.draw();
    EXPECT_TRUE(s.ops.method_requests.empty()) << "a read under way is not asked for again";
    EXPECT_TRUE(s.harness.item("call-reading"));
}

TEST(CallViewStates, NoticesInsteadOfTheCards) {
    struct Case {
        const char* name;
        operations::MethodFacts facts;
        Guard guard;
        std::string notice;
    };
    // The read-only case has complete facts, so there the guard alone is what hides the card and
    // the button.
    const Case cases[] = {
        {"the read failed", operations::MethodFailed{"Bad_NodeIdUnknown"}, Guard::None, "Cannot read the method. Bad_NodeIdUnknown"},
        {"a read-only connection", call_fixture::backwash(), Guard::ReadOnly,
         "Line 3 PLC is read-only. Writes and method calls are hidden for this connection. Change it under Edit "
         "connection \u203a Safety."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallScreen s;
        s.conn.guard = c.guard;
        s.ops.method_facts[s.key()] = c.facts;
        s.draw();
        EXPECT_EQ(s.text("notice-callout"), squeezed(c.notice));
        EXPECT_TRUE(s.harness.item("call-header"));
        EXPECT_FALSE(s.harness.item("call-card"));
        EXPECT_FALSE(s.harness.item("call-button"));
    }
}

TEST(CallViewStates, TheCallBarsNoteAndWhenCallIsEnabled) {
    struct Case {
        const char* name;
        bool executable;
        bool user_executable;
        Guard guard;
        std::string note;  // empty: no note
        bool enabled;
    };
    // The first case has both flags false and expects the server-wide note, so that reason wins
    // over the one about the user. The live plant case shows that a note does not by itself
    // disable the button.
    const Case cases[] = {
        {"not executable", false, false, Guard::None, "The method is not executable on this server.", false},
        {"not for this user", true, false, Guard::None,
         "UserExecutable is false for User operator: the server would refuse the call.", false},
        {"a live plant", true, true, Guard::LivePlant, "Line 3 PLC is a live plant: the call asks for the method name first.",
         true},
        {"unguarded", true, true, Guard::None, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallScreen s;
        s.conn.guard = c.guard;
        // The user name given here is quoted in the note for a method this user may not execute.
        s.conn.login = {opc_ui::live::LoginKind::UserName, "operator"};
        operations::MethodComplete facts = call_fixture::backwash();
        facts.executable = c.executable;
        facts.user_executable = c.user_executable;
        s.read(facts, {"300", "true"});
        s.draw();
        // A note that is not drawn is compared as an empty string, which lets the unguarded case
        // share this check.
        EXPECT_EQ(s.harness.item("call-note") ? s.text("call-note") : std::string(), squeezed(c.note));
        const auto button = s.harness.item("call-button");
        // The button has to exist in the disabled cases too, and the lines below dereference it.
        ASSERT_TRUE(button);
        EXPECT_EQ(button->sense == tessel_ui::Sense::Click, c.enabled);
        EXPECT_EQ(s.text("call-button"), "CallStartBackwash");
        EXPECT_EQ(tessel_ui::testing::painted_in(s.harness, s.harness.ctx().colours().bad, button->rect),
                  c.guard == Guard::LivePlant)
            << "the danger kind on a live plant";
    }
}

TEST(CallViewStates, APressAsksFirstOnGuardedConnectionsAndRecordsOtherwise) {
    struct Case {
        const char* name;
        Guard guard;
        bool confirm_writes;
        bool asks;
    };
    // The guard and confirm_writes are separate reasons to ask: the second case has no guard and
    // must still open the dialog.
    const Case cases[] = {
        {"a live plant", Guard::LivePlant, false, true},
        {"a connection that confirms its changes", Guard::None, true, true},
        {"an unguarded connection", Guard::None, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallScreen s;
        s.conn.guard = c.guard;
        s.conn.confirm_writes = c.confirm_writes;
        s.read(call_fixture::backwash(), {"300", "true"});
        s.draw();
        s.click("call-button");
        EXPECT_EQ(s.ops.call_dialog.has_value(), c.asks);
        EXPECT_EQ(s.form().busy, !c.asks);
        // Stops the test on a mismatch, because the checks after the continue dereference
        // pending_call.
        ASSERT_EQ(s.form().pending_call.has_value(), !c.asks);
        // A press that asks has recorded nothing yet, so there is no call to inspect.
        if (c.asks) continue;
        EXPECT_EQ(s.form().pending_call->object, s.ref.object);
        // The texts become values of the declared argument types: "300" turns into a UInt16 and
        // "true" into a Boolean.
        EXPECT_EQ(s.form().pending_call->inputs, (std::vector<Value>{Value{Variant{std::uint16_t{300}}}, Value{Variant{true}}}));
        EXPECT_EQ(s.form().label, "StartBackwash");
        EXPECT_EQ(s.form().connection_name, "Line 3 PLC");
        // The recorded call shows in a further frame, where the busy form brings up the calling
        // notice and disables the button.
        s.draw();
        EXPECT_TRUE(s.harness.item("call-calling"));
        EXPECT_NE(s.harness.item("call-button")->sense, tessel_ui::Sense::Click);
    }
}

TEST(CallViewStates, ACallRequestForThisMethodIsAPressAndIsUsedUpEitherWay) {
    struct Case {
        const char* name;
        bool for_this_method;
        const char* duration;
        bool recorded;
        bool request_left;
    };
    // A request for this method is cleared even when "3 min" does not parse and no call is
    // recorded, so it cannot fire later once the input is corrected. A request for another method
    // stays in place for that method's view.
    const Case cases[] = {
        {"this method with valid inputs", true, "300", true, false},
        {"this method with an input typed wrong", true, "3 min", false, false},
        {"another method", false, "300", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallScreen s;
        s.conn.guard = Guard::None;
        s.conn.confirm_writes = false;
        s.read(call_fixture::backwash(), {c.duration, "true"});
        operations::NodeKey other = s.key();
        // The connection stays the same and the node alone differs, which proves that the view
        // compares the node as well.
        other.node = opc_core::NodeId{2, std::string("Filtration.F202.StartBackwash")};
        s.ops.call_request = c.for_this_method ? s.key() : other;
        // Nothing is clicked: drawing the view is what takes up the request.
        s.draw();
        EXPECT_EQ(s.form().pending_call.has_value(), c.recorded);
        EXPECT_EQ(s.ops.call_request.has_value(), c.request_left);
    }
}

TEST(CallViewStates, TypingReachesTheFormAndTheTextsStartAgainWhenTheInputsChange) {
    CallScreen s;
    s.read(call_fixture::backwash(), {"300", "true"});
    s.draw();
    s.click(call::input_field_id(s.ref, 0));
    // Three backspaces, one for each character of "300", empty the field before the new text is
    // typed.
    for (int i = 0; i < 3; ++i) {
        s.harness.press_key(tessel_ui::Key::Backspace);
        s.draw();  // pressed
        s.draw();  // released
    }
    s.harness.type_text("450");
    s.draw();
    EXPECT_EQ(s.form().input_texts, (std::vector<std::string>{"450", "true"}));
    s.draw();
    EXPECT_EQ(s.text(call::input_field_id(s.ref, 0)), "450");

    CallScreen changed;
    // One text for a method with two inputs. The "1" is not kept for the first input: both texts
    // are replaced, by "0" for the UInt16 and "false" for the Boolean.
    changed.read(call_fixture::backwash(), {"1"});
    changed.draw();
    EXPECT_EQ(changed.form().input_texts, (std::vector<std::string>{"0", "false"})) << "one default per input";
}

}  // namespace
