// The call view's logic against node-opcua's session server (its Calculator.Add(a Double, b Double)
// -> sum Double): the typed texts parse into the inputs, a press on the saved profile, which
// confirms its changes, asks first, and the call recorded as the confirmation records it comes
// back with the server's sum.
#include "session_peer_run.hpp"

#include <opc_ui/call/view.hpp>
#include <opc_ui/operations/state.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opc_ui_test::SessionPeerRun;
namespace operations = opc_ui::operations;
namespace call = opc_ui::call;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;

TEST(CallViewRoad, CalculatorAddTypedPressedAndAnswered) {
    if (ua_test::peers_dir().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    SessionPeerRun run;
    run.connect_peer();
    if (HasFatalFailure()) return;

    const operations::NodeKey add{"peer", NodeId{run.ns, std::string("Calculator.Add")}};
    const NodeId calculator{run.ns, std::string("Calculator")};
    operations::OperationState& state = opc_ui_test::PluginProbe::operations(*run.plugin);
    state.method_requests.push_back(add);
    ASSERT_TRUE(run.frames_until([&] { return !std::holds_alternative<operations::MethodPending>(state.method_facts.at(add)); }));
    const auto* facts = std::get_if<operations::MethodComplete>(&state.method_facts.at(add));
    ASSERT_NE(facts, nullptr) << std::get<operations::MethodFailed>(state.method_facts.at(add)).text;

    operations::CallForm& form = state.call_forms.at(add);
    form.input_texts = {"1.5", "x"};
    const auto* peer = opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("peer");
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(call::press_call(state, add, calculator, *peer, "Add"), call::Pressed::Ignored) << "b is not a number";

    form.input_texts = {"1.5", "2.25"};
    EXPECT_EQ(call::press_call(state, add, calculator, *peer, "Add"), call::Pressed::AskedToConfirm);
    ASSERT_TRUE(state.call_dialog);
    EXPECT_FALSE(form.busy);

    // What the confirmation dialog does once the user agrees.
    const auto parsed = call::parse_inputs(*facts, form);
    call::record_call(form, calculator, call::input_values(parsed), "Add", peer->name);
    form.pending_call->consent = opc_ui::value_entry::Consent::Confirmed;
    ASSERT_TRUE(run.frames_until([&] { return !form.busy; }));
    ASSERT_TRUE(form.outcome);
    EXPECT_EQ(form.outcome->status, opc_core::StatusCode{0});
    EXPECT_EQ(form.outcome->outputs, std::vector<Value>{Value{Variant{3.75}}});
    run.plugin->shutdown();
}

}  // namespace
