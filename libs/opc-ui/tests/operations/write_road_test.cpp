// Writes through the real plug-in and engine: on the bench simulator, the write editor's facts of a
// setpoint (its access, type and EURange), a write that the read-back confirms, one the server
// clamps so that the read-back differs, and one the server refuses; on node-opcua's server, a write
// its read-back confirms and one of the wrong type that it refuses.
#include "plugin_run.hpp"
#include "session_peer_run.hpp"

#include <opc_ui/operations/state.hpp>
#include <opc_ui/plugin/plugin.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using opc_core::NodeId;
using opc_core::Value;
using opc_core::Variant;
using opc_ui::operations::EngineeringRange;
using opc_ui::operations::NodeKey;
using opc_ui::operations::OperationState;
using opc_ui::operations::ResultLine;
using opc_ui::operations::ResultSpan;
using opc_ui::operations::WriteDialogState;
using opc_ui::operations::WritePhase;
using opc_ui::operations::WriteTargetFacts;

NodeId write_bench(const char* id) { return NodeId{2, std::string(id)}; }

std::string road_line_text(const ResultLine& line) {
    std::string out;
    for (const ResultSpan& span : line.spans) out += span.text;
    return out;
}

// Opens the write dialog on `node` of `connection` with the value and asks for the write; the lines
// it finished with.
std::vector<std::string> write_lines(opc_ui_test::PluginRun& run, const std::string& connection, const NodeId& node,
                                     double value, const std::string& input) {
    OperationState& ops = opc_ui_test::PluginProbe::operations(*run.plugin);
    WriteDialogState d;
    d.connection = connection;
    d.node = node;
    d.history_key = connection + "|" + input;
    d.connection_name = "Bench";
    d.node_label = "Setpoint";
    d.unit = "mg/L";
    d.input = input;
    d.value = Value{Variant{value}};
    d.decimals = 2;
    d.phase = WritePhase::Requested;
    ops.write_dialog = d;
    if (!run.frames_until([&] { return ops.write_dialog && ops.write_dialog->phase == WritePhase::Finished; }))
        return {"did not finish"};
    std::vector<std::string> out;
    for (const ResultLine& line : ops.write_dialog->result_lines) out.push_back(road_line_text(line));
    return out;
}

struct WriteRoad : opc_ui_test::PluginRun {
    OperationState& ops() { return opc_ui_test::PluginProbe::operations(*plugin); }
    std::vector<std::string> write(const NodeId& node, double value, const std::string& input) {
        return write_lines(*this, "uasim", node, value, input);
    }
};

TEST(OpsWriteRoad, FactsThenWritesTheBenchConfirmsClampsAndRefuses) {
    WriteRoad run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());

    const NodeId setpoint = write_bench("Dosing.DosingSetpoint");
    const NodeKey key{"uasim", setpoint};
    run.ops().write_target_requests.push_back(key);
    ASSERT_TRUE(run.frames_until([&] {
        const auto found = run.ops().write_targets.find(key);
        return found != run.ops().write_targets.end() &&
               (std::holds_alternative<WriteTargetFacts::Complete>(found->second.state) ||
                std::holds_alternative<WriteTargetFacts::Failed>(found->second.state));
    }));
    const auto* complete = std::get_if<WriteTargetFacts::Complete>(&run.ops().write_targets.at(key).state);
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->facts.data_type, (NodeId{0, std::uint32_t{11}})) << "Double";
    EXPECT_EQ(complete->facts.value_rank, -1);
    EXPECT_EQ(complete->facts.access_level & 0x03, 0x03) << "readable and writable";
    EXPECT_EQ(complete->facts.user_access_level & 0x02, 0x02);
    EXPECT_EQ(complete->range, (EngineeringRange{0, 5}));

    const auto lines = run.write(setpoint, 1.5, "1.5");
    ASSERT_EQ(lines.size(), 2u) << lines[0];
    EXPECT_TRUE(lines[0].starts_with("WriteResponse Good 0x00000000 · ")) << lines[0];
    EXPECT_EQ(lines[1], "Read back 1.50 mg/L · matches");
    // The toast leaves with the frame that took the answer: an idle window may draw no other.
    const bool toasted = std::any_of(run.host.requests.begin(), run.host.requests.end(), [](const halvex::PluginRequest& r) {
        const auto* toast = std::get_if<halvex::request::ShowToast>(&r);
        return toast && toast->title == "Setpoint written and verified";
    });
    EXPECT_TRUE(toasted);

    const auto clamped = run.write(setpoint, 3.0, "3");
    ASSERT_EQ(clamped.size(), 2u) << clamped[0];
    EXPECT_TRUE(clamped[0].starts_with("WriteResponse Good_Clamped 0x00300000 · ")) << clamped[0];
    EXPECT_EQ(clamped[1], "Read back 2.00 mg/L · diverges: the server did not keep the value that was written (3).");

    // The measured residual is no setpoint: its node refuses, whatever value it holds.
    const auto refused = run.write(write_bench("Dosing.ChlorineResidual"), 0.8, "0.8");
    ASSERT_EQ(refused.size(), 2u) << refused[0];
    EXPECT_TRUE(refused[0].starts_with("WriteResponse Bad_NotWritable 0x803B0000 · ")) << refused[0];
    EXPECT_TRUE(refused[1].ends_with(" mg/L · the write was refused, the node is as it was.")) << refused[1];

    ASSERT_EQ(run.ops().write_history.at("uasim|3").size(), 1u);
    EXPECT_EQ(run.ops().write_history.at("uasim|3")[0].read_back_text, "2.00");
    EXPECT_EQ(run.ops().write_history.at("uasim|0.8")[0].status, opc_core::StatusCode{0x803B0000u});
}

TEST(OpsWriteRoad, NodeOpcuaKeepsAWrittenDoubleAndRefusesAWrongType) {
    if (ua_test::peers_dir().empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    opc_ui_test::SessionPeerRun run;
    run.connect_peer();
    if (HasFatalFailure()) return;

    const auto kept = write_lines(run, "peer", NodeId{run.ns, std::string("Scalar.Double")}, 7.5, "7.5");
    ASSERT_EQ(kept.size(), 2u) << kept[0];
    EXPECT_TRUE(kept[0].starts_with("WriteResponse Good 0x00000000 · ")) << kept[0];
    EXPECT_EQ(kept[1], "Read back 7.50 mg/L · matches");

    // A Double written to an Int32 variable: the server refuses the type and keeps its value.
    const auto refused = write_lines(run, "peer", NodeId{run.ns, std::string("Scalar.Int32")}, 4.0, "4");
    ASSERT_EQ(refused.size(), 2u) << refused[0];
    EXPECT_TRUE(refused[0].starts_with("WriteResponse Bad_TypeMismatch 0x80740000 · ")) << refused[0];
    EXPECT_TRUE(refused[1].ends_with("the write was refused, the node is as it was.")) << refused[1];
    run.plugin->shutdown();
}

}  // namespace
