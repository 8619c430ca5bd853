// A method called end to end: the real plug-in with a real engine against node-opcua's session
// server (tests/peers/opcua_session_server.js, its Calculator.Add(a Double, b Double) -> sum
// Double). The method's facts are read from the server, the form's texts are typed and parsed,
// and the server's answer comes back as the form's outcome and a notice; a call with inputs
// missing comes back refused by the server.
#include "session_peer_run.hpp"
#include "toast_texts.hpp"

#include <opc_ui/value_entry/entry.hpp>
#include <opc_ui/operations/state.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using opc_ui_test::SessionPeerRun;
namespace operations = opc_ui::operations;
using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;

// The toasts about the method (the session's own may come in between), as "title: detail".
std::vector<std::string> toasts(halvex_test::CtxFixture& host) {
    return opc_ui_test::toast_texts(std::exchange(host.requests, {}), "Add ");
}

TEST(MethodCallRoad, CalculatorAddIsCalledWithTypedArgumentsOnNodeOpcua) {
    if (ua_test::peers_dir().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    SessionPeerRun run;
    run.connect_peer();
    if (HasFatalFailure()) return;
    const std::uint16_t ns = run.ns;

    const operations::NodeKey add{"peer", NodeId{ns, std::string("Calculator.Add")}};
    operations::OperationState& state = opc_ui_test::PluginProbe::operations(*run.plugin);
    state.method_requests.push_back(add);
    ASSERT_TRUE(run.frames_until([&] { return !std::holds_alternative<operations::MethodPending>(state.method_facts.at(add)); }));
    const auto* facts = std::get_if<operations::MethodComplete>(&state.method_facts.at(add));
    ASSERT_NE(facts, nullptr) << std::get<operations::MethodFailed>(state.method_facts.at(add)).text;
    EXPECT_TRUE(facts->executable);
    EXPECT_TRUE(facts->user_executable);
    ASSERT_EQ(facts->inputs.size(), 2u);
    EXPECT_EQ(facts->inputs[0].argument.name, "a");
    EXPECT_EQ(facts->inputs[1].argument.name, "b");
    const opc_ui::value_entry::EditorKind a_double = opc_ui::value_entry::Editable{opc_core::BuiltinType::Double, false};
    EXPECT_EQ(facts->inputs[0].kind, a_double);
    ASSERT_EQ(facts->outputs.size(), 1u);
    EXPECT_EQ(facts->outputs[0].name, "sum");

    // The user types both inputs; the view parses them and leaves the call.
    operations::CallForm& form = state.call_forms.at(add);
    EXPECT_EQ(form.input_texts, (std::vector<std::string>{"0", "0"}));
    form.input_texts = {" 1.5", "2.25e0 "};
    form.label = "Add";
    form.connection_name = "Peer server";
    std::vector<Value> inputs;
    for (std::size_t i = 0; i < facts->inputs.size(); ++i) {
        auto value = opc_ui::value_entry::parse_input(facts->inputs[i].kind, form.input_texts[i]);
        ASSERT_TRUE(value) << value.error();
        inputs.push_back(std::move(*value));
    }
    const NodeId calculator{ns, std::string("Calculator")};
    form.pending_call = operations::PendingCall{calculator, inputs};
    form.busy = true;
    ASSERT_TRUE(run.frames_until([&] { return !form.busy; }));
    ASSERT_TRUE(form.outcome);
    EXPECT_EQ(form.outcome->status, opc_core::StatusCode{0});
    EXPECT_FALSE(form.outcome->message);
    EXPECT_EQ(form.outcome->outputs, std::vector<Value>{Value{Variant{3.75}}});
    run.tick();
    EXPECT_EQ(toasts(run.host), std::vector<std::string>{"Add called: Peer server \u00b7 Good"});

    // The server refuses a call whose inputs are missing; what it sent back is kept.
    form.pending_call = operations::PendingCall{calculator, {}};
    form.busy = true;
    ASSERT_TRUE(run.frames_until([&] { return !form.busy; }));
    EXPECT_EQ(form.outcome->status, opc_core::StatusCode{0x80760000u});
    run.tick();
    EXPECT_EQ(toasts(run.host), std::vector<std::string>{"Add refused: Bad_ArgumentsMissing"});
    run.plugin->shutdown();
}

}  // namespace
