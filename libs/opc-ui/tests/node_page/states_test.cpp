// The node page before its sections: the checks in their order (connection, NodeId, session, the
// node's record) as a table, the section each kind of node opens on, and in the headless harness
// the four states' texts and the one read request a new node sends.
#include "node_page_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

namespace items = opc_ui::node_page;
namespace nodes = node_page_fixture::nodes;
using node_page_fixture::variable;
using items::NodePageState;
using opc_ui::live::StateTone;

TEST(NodePageStates, ChecksInTheirOrder) {
    struct Case {
        const char* name;
        std::string conn = "plc";
        std::string text = "ns=2;s=Dosing.Setpoint";
        StateTone tone = StateTone::Connected;
        std::optional<nodes::NodeViewBody> record;
        NodePageState state;
    };
    const Case cases[] = {
        {"an unknown connection", "other", "ns=2;x=1", StateTone::Connected, std::nullopt, NodePageState::Nothing},
        {"an unknown identifier type", "plc", "ns=2;x=1", StateTone::Connected, std::nullopt, NodePageState::BadNodeId},
        {"no namespace index", "plc", "ns=;i=5", StateTone::NotConnected, std::nullopt, NodePageState::BadNodeId},
        {"a bad NodeId before the session", "plc", "Dosing", StateTone::Connecting, std::nullopt, NodePageState::BadNodeId},
        {"reconnecting", "plc", "ns=2;s=Dosing.Setpoint", StateTone::Connecting, variable(1), NodePageState::NotConnected},
        {"refused", "plc", "i=85", StateTone::Rejected, std::nullopt, NodePageState::NotConnected},
        {"no record yet", "plc", "ns=2;s=Dosing.Setpoint", StateTone::Connected, std::nullopt, NodePageState::Reading},
        {"the read under way", "plc", "ns=2;s=Dosing.Setpoint", StateTone::Connected, nodes::BodyLoading{},
         NodePageState::Reading},
        {"the read failed", "plc", "ns=2;s=Dosing.Setpoint", StateTone::Connected, nodes::BodyFailed{"BadNodeIdUnknown"},
         NodePageState::Failed},
        {"read", "plc", "ns=2;s=Dosing.Setpoint", StateTone::Connected, variable(1), NodePageState::Read},
        {"another node's record", "plc", "ns=3;s=Dosing.Setpoint", StateTone::Connected, variable(1), NodePageState::Reading},
    };
    for (const Case& c : cases) {
        node_page_fixture::Page p;
        p.conn().state_tone = c.tone;
        if (c.record) p.record(node_page_fixture::setpoint, *c.record);
        EXPECT_EQ(items::check_node_page(p.snapshot, c.conn, c.text).state, c.state) << c.name;
    }
}

TEST(NodePageStates, TheSectionEachNodeOpensOn) {
    constexpr opc_ui::nodes::EngineClass object = opc_ui::nodes::EngineClass::Object, variable_class = opc_ui::nodes::EngineClass::Variable, method = opc_ui::nodes::EngineClass::Method;
    struct Case {
        std::optional<std::uint8_t> stored;
        opc_ui::nodes::EngineClass node_class;
        std::uint8_t shown;
    };
    const Case cases[] = {
        {std::nullopt, method, items::call_section},
        {std::nullopt, variable_class, items::attributes_section},
        {std::nullopt, object, items::attributes_section},
        {items::references_section, method, items::references_section},
        {items::call_section, method, items::call_section},
        {items::call_section, object, items::attributes_section},
        {items::call_section, variable_class, items::attributes_section},
        {items::references_section, object, items::references_section},
        {std::uint8_t{7}, method, items::call_section},
    };
    for (const Case& c : cases)
        EXPECT_EQ(items::node_section(c.stored, c.node_class), c.shown)
            << int(c.stored.value_or(255)) << " on class " << int(c.node_class);
}

TEST(NodePageStates, ABadNodeIdNamesTheText) {
    node_page_fixture::Page p;
    p.node_text = "ns=2;x=1";
    p.draw();
    EXPECT_TRUE(p.shows("BadNodeId")) << p.screen();
    EXPECT_TRUE(p.shows("ns=2;x=1isnotaNodeId.")) << p.screen();
    EXPECT_TRUE(p.queue.empty());
}

TEST(NodePageStates, WhileReconnectingNothingIsSent) {
    node_page_fixture::Page p;
    p.conn().state_tone = StateTone::Connecting;
    p.conn().state_text = "Reconnecting";
    p.draw();
    EXPECT_TRUE(p.shows("FilterPLCisnotconnected")) << p.screen();
    EXPECT_TRUE(p.shows("Anodeisreadthroughanactivesession.")) << p.screen();
    EXPECT_TRUE(p.queue.empty());
}

TEST(NodePageStates, ANewNodeIsAskedForOnce) {
    node_page_fixture::Page p;
    p.draw();
    EXPECT_TRUE(p.shows("Readingthenode")) << p.screen();
    EXPECT_TRUE(p.shows("ns=2;s=Dosing.Setpoint")) << p.screen();
    ASSERT_EQ(p.queue.size(), 1u);
    const auto* read = std::get_if<opc_ui::action::ReadNodeDetails>(&p.queue[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->conn, "plc");
    EXPECT_EQ(read->node, "ns=2;s=Dosing.Setpoint");
    EXPECT_FALSE(read->refresh);
    p.draw();
    EXPECT_EQ(p.queue.size(), 1u) << "the record is not published yet: no second request";
    p.record(node_page_fixture::setpoint, nodes::BodyLoading{});
    p.draw();
    EXPECT_EQ(p.queue.size(), 1u) << "the record reads";
    EXPECT_TRUE(p.shows("Readingthenode")) << p.screen();

    // The connection's records started again (a new session): the page asks again, once.
    p.conn().live_share = std::make_shared<const nodes::ServerInfo>();
    p.draw();
    p.draw();
    EXPECT_EQ(p.queue.size(), 2u);
}

TEST(NodePageStates, AFailedReadIsTitledWithItsMessage) {
    node_page_fixture::Page p;
    p.record(node_page_fixture::setpoint, nodes::BodyFailed{"BadNodeIdUnknown (0x80340000)"});
    p.draw();
    EXPECT_TRUE(p.shows("BadNodeIdUnknown(0x80340000)")) << p.screen();
    EXPECT_TRUE(p.shows("ns=2;s=Dosing.Setpointcouldnotbereadinthisserver'saddressspace.")) << p.screen();
    EXPECT_TRUE(p.queue.empty()) << "the page does not retry by itself";
}

TEST(NodePageStates, AnUnknownConnectionDrawsNothing) {
    node_page_fixture::Page p;
    p.snapshot.connections[0].id = "elsewhere";
    p.draw();
    EXPECT_EQ(p.screen(), "");
    EXPECT_TRUE(p.queue.empty());
}

}  // namespace
