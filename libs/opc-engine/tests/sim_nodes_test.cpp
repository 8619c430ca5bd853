// The count of the plant's nodes: every insertion counted, a refused one logged once by its NodeId
// and left out while the build goes on.
#include <opc_engine_testing/sim_fixture.hpp>

#include <opc_engine/sim/node_tally.hpp>
#include <opc_engine/sim/plant_nodes.hpp>

#include <hvx_test/log_capture.hpp>

#include <gtest/gtest.h>

namespace {

using namespace opc_engine::sim;
using opc_core::NodeId;

// Feeds note_insert with given outcomes, without an address space, so the count and the log line
// are checked apart from any build.
TEST(SimNodeTally, CountsInsertionsAndLogsRefusalsByTheirNodeId) {
    struct Step {
        bool inserted;
        NodeId node;
        // The total after the step, not the step's own share.
        std::uint64_t nodes;
        const char* logged;  // the node's text in the error line, or none
    };
    const std::vector<Step> steps{
        {true, NodeId{2, std::string("Storage.T301")}, 1, nullptr},
        {false, NodeId{2, std::string("Storage.T301")}, 1, "ns=2;s=Storage.T301"},
        {true, NodeId{2, std::string("Storage.T301.Level")}, 2, nullptr},
        {false, NodeId{0, std::uint32_t{85}}, 2, "i=85"},
    };
    // One tally for all steps, so the totals run 1, 1, 2, 2: a refusal leaves the count where it
    // was.
    nodes::NodeTally tally;
    for (const auto& s : steps) {
        // A fresh capture for each step, so that a line from an earlier refusal is not found
        // again.
        hvx_test::LogCapture log;
        nodes::note_insert(tally, s.inserted, s.node);
        EXPECT_EQ(tally.nodes, s.nodes);
        if (!s.logged) {
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        const auto lines = log.matching("simulator: node was not inserted");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(s.logged), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("ERROR"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("opc_engine::sim::nodes"), std::string::npos) << lines[0];
    }
}

// What one build leaves behind: its final count and the log lines it wrote.
struct Built {
    std::uint64_t nodes = 0;
    std::vector<std::string> lines;
};

// The plant built into a fresh address space, with `taken` already in it.
Built build(std::optional<NodeId> taken) {
    hvx_test::LogCapture log;
    ua::server::AddressSpace space;
    // The order of registration gives the indices: the standard namespace has 0, this one gets 1
    // and the plant 2. The NodeIds with index 2 below depend on it.
    space.register_namespace("urn:halvex:simulator");
    space.register_namespace(nodes::plant_namespace_uri);
    if (taken) {
        ua::server::Node n;
        n.id = *taken;
        n.node_class = ua::wire::NodeClass::Object;
        // Takes the id before the build, so the builder's own insertion of that node is the one
        // refused.
        space.insert(std::move(n));
    }
    auto alarms = opc_engine::sim::alarms::new_alarms(2, sim_test::wall_ms);
    const auto model = nodes::build_address_space(space, std::make_shared<FaultState>(), *alarms, sim_test::fake_clock);
    EXPECT_NE(space.find(NodeId{2, std::string("Intake.P102")}), nullptr) << "the build went on";
    return {model->tally.nodes, log.lines()};
}

TEST(SimNodeTally, ARefusedNodeIsLeftOutAndTheBuildGoesOn) {
    // The undisturbed build gives the figure to compare with, so the test need not know the exact
    // number of nodes.
    const Built clean = build(std::nullopt);
    EXPECT_GT(clean.nodes, 50u);
    std::string built_line;
    for (const auto& line : clean.lines) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        if (line.find("simulator address space built") != std::string::npos) built_line = line;
    }
    EXPECT_NE(built_line.find("nodes=" + std::to_string(clean.nodes)), std::string::npos) << built_line;

    const Built refused = build(NodeId{2, std::string("Intake.P101")});
    // Exactly one less: the nodes below the refused pump are still inserted and counted.
    EXPECT_EQ(refused.nodes, clean.nodes - 1);
    std::vector<std::string> errors;
    for (const auto& line : refused.lines)
        if (line.find("ERROR") != std::string::npos) errors.push_back(line);
    // One refusal gives one error line; the pump's children must not add their own.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ns=2;s=Intake.P101"), std::string::npos) << errors[0];
}

}  // namespace
