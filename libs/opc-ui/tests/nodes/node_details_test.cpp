// The node-detail and browse requests: which Read and Browse commands opening a node sends for
// each node class, what is not asked twice, and the bench server answering them.
#include "plugin_run.hpp"
#include "recorded_run.hpp"

#include <opc_ui/action/node_requests.hpp>
#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/proto/tab_key.hpp>
#include <opc_ui_testing/plugin_probe.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace shared = opc_engine::engine::shared;
namespace action = opc_ui::action;
using opc_ui::state::ViewKey;
using opc_ui::nodes::NodeRequestKind;
using opc_ui_test::SubActionRun;
using opc_ui_test::Texts;

// Fixture with one profile, "plant", already connected when a test body starts. Its helpers reach
// two separate stores: engine_knows writes into the engine's shared state, while record and
// pending read the plugin's own node records, so a test can prepare what the engine knows and then
// check what the plugin made of it. perform returns a pair whose second half is the list of
// commands sent.
struct PlantRun : SubActionRun {
    PlantRun() : SubActionRun({opc_ui_test::profile("plant", "Plant")}) {
        tick();
        connect("plant");
    }
    // The engine has browsed `node` and knows its class.
    void engine_knows(const opc_core::NodeId& node, std::uint8_t node_class) {
        const auto c = conn("plant");
        opc_ui_test::PluginProbe::live(*plugin).shared->write([&](shared::State& s, std::uint64_t) {
            shared::NodeInfo info;
            info.node = node;
            info.node_class = static_cast<opc_engine::engine::shared::NodeClass>(node_class);
            s.connection(c)->node_info.nodes[node] = info;
        });
    }
    // Null means the plugin has no record for the node, which is different from a record whose
    // class is still unknown.
    const opc_ui::nodes::NodeMeta* record(const opc_core::NodeId& node) const {
        const auto& nodes = opc_ui_test::PluginProbe::live(*plugin).entry("plant")->info.nodes;
        const auto found = nodes.find(node);
        return found == nodes.end() ? nullptr : &found->second;
    }
    // Keeps the order in which the requests were recorded, since the tests compare the list as a
    // sequence. The node must have a record: the pointer from record() is dereferenced without a
    // check.
    std::vector<NodeRequestKind> pending(const opc_core::NodeId& node) const {
        std::vector<NodeRequestKind> out;
        for (const auto& r : record(node)->pending) out.push_back(r.kind);
        return out;
    }
};

TEST(NodeDetails, AttributesReadForEachKnownClass) {
    PlantRun run;
    struct Case {
        std::uint8_t node_class;
        std::string attributes;
    };
    // Attributes 1 to 5 are asked for in every row and the class adds the rest: class 2 adds 13 to
    // 20, which makes 13 attributes, the number the bench test below expects back. The classes are
    // the engine's own numbers 0 to 9, not the single-bit masks OPC UA uses for the NodeClass
    // attribute.
    const Case cases[] = {
        {0, "@1 @2 @3 @4 @5"},
        {1, "@1 @2 @3 @4 @5 @12"},
        {2, "@1 @2 @3 @4 @5 @13 @14 @15 @16 @17 @18 @19 @20"},
        {3, "@1 @2 @3 @4 @5 @21 @22"},
        {4, "@1 @2 @3 @4 @5 @8"},
        {5, "@1 @2 @3 @4 @5 @13 @14 @15 @16 @8"},
        {6, "@1 @2 @3 @4 @5 @8 @9 @10"},
        {7, "@1 @2 @3 @4 @5 @8"},
        {8, "@1 @2 @3 @4 @5 @11 @12"},
        {9, "@1 @2 @3 @4 @5 @8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.node_class));
        // A separate node for each class, such as ns=2;i=103 for class 3, so requests left pending
        // by an earlier case cannot hold back those of a later one.
        const opc_core::NodeId node{2, std::uint32_t{100u + c.node_class}};
        const std::string id = "ns=2;i=" + std::to_string(100 + c.node_class);
        run.engine_knows(node, c.node_class);
        const auto [told, sent] = run.perform({action::ReadNodeDetails{false, "plant", id}});
        EXPECT_EQ(told, Texts{});
        // Because the class is known beforehand, the full attribute list goes out in one Read,
        // with no first round for the class. The references are asked for before the attributes,
        // and the pending list has the same order.
        EXPECT_EQ(sent, (Texts{"BrowseReferences " + id, "Read " + id + " " + c.attributes}));
        // No answer has arrived at this point, so the class in the record can only come from the
        // engine's cache.
        EXPECT_EQ(run.record(node)->node_class, static_cast<opc_ui::nodes::EngineClass>(c.node_class));
        EXPECT_EQ(run.pending(node), (std::vector{NodeRequestKind::References, NodeRequestKind::Attributes}));
        EXPECT_TRUE(opc_ui_test::PluginProbe::live(*run.plugin).entry("plant")->info.published->nodes.contains(node)) << "shown as loading";
    }
}

TEST(NodeDetails, AnUncachedNodeHasItsClassReadAndIsNotAskedTwice) {
    PlantRun run;
    const opc_core::NodeId level{2, std::string("Level")};
    struct Case {
        std::string_view what;
        opc_ui::action::UiAction action;
        Texts sent;
    };
    // The rows share one run and depend on their order: the first sends the requests, and the
    // following ones must find them still pending. With the class unknown the plugin cannot choose
    // an attribute list, so it reads attribute 2, the NodeClass, alone. The reload flag does not
    // get past a request that is still unanswered.
    Case cases[] = {
        {"opened", action::OpenView{ViewKey(ViewKey::Node{"plant", "ns=2;s=Level"})},
         {"BrowseReferences ns=2;s=Level", "Read ns=2;s=Level @2"}},
        {"opened again", action::OpenView{ViewKey(ViewKey::Node{"plant", "ns=2;s=Level"})}, {}},
        {"read again", action::ReadNodeDetails{false, "plant", "ns=2;s=Level"}, {}},
        {"reloaded while unanswered", action::ReadNodeDetails{true, "plant", "ns=2;s=Level"}, {}},
        {"a text that is no NodeId", action::ReadNodeDetails{true, "plant", "ns=2;x=Level"}, {}},
        {"a page of a text that is no NodeId", action::OpenView{ViewKey(ViewKey::Node{"plant", "Level"})}, {}},
        {"a connection never started", action::ReadNodeDetails{true, "elsewhere", "ns=2;s=Level"}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [told, sent] = run.perform({c.action});
        EXPECT_EQ(told, Texts{});
        EXPECT_EQ(sent, c.sent);
    }
    // An unknown class is an empty optional, not class 0. Class 0 counts as known and gets the
    // five common attributes in the test above.
    EXPECT_EQ(run.record(level)->node_class, std::nullopt);
    EXPECT_EQ(run.pending(level), (std::vector{NodeRequestKind::References, NodeRequestKind::NodeClass}));
    // The texts that are no NodeId must leave no record behind, so "Level" is the single entry.
    EXPECT_EQ(opc_ui_test::PluginProbe::live(*run.plugin).entry("plant")->info.nodes.size(), 1u);
    // The page of a text that does not parse still opens.
    EXPECT_EQ(run.tabs.back(), opc_ui::proto::tab_key(ViewKey::Node{"plant", "Level"}));
}

TEST(NodeDetails, ABrowseGoesOutOncePerNode) {
    PlantRun run;
    const opc_core::NodeId pumps{2, std::string("Pumps")};
    // Three toggles in one perform must still give a single Browse, although each of them asks for
    // the same children while the first is unanswered.
    EXPECT_EQ(run.perform({action::ToggleBrowseNode{pumps, "plant"}, action::ToggleBrowseNode{pumps, "plant"},
                           action::ToggleBrowseNode{pumps, "plant"}})
                  .second,
              (Texts{"Browse ns=2;s=Pumps"}));
    const auto* entry = opc_ui_test::PluginProbe::live(*run.plugin).entry("plant");
    // Two structures track a browse: the set of nodes under way, which answers whether a node is
    // already being asked for, and the map from request to node, which tells whose children an
    // answer brings.
    EXPECT_TRUE(entry->browse_in_flight.contains(pumps));
    ASSERT_EQ(entry->browse_requests.size(), 1u);
    EXPECT_EQ(entry->browse_requests.begin()->second, pumps);
}

// The bench server answers what opening one of its variables asks.
TEST(NodeDetails, TheBenchAnswersTheRequestsOfANode) {
    opc_ui_test::PluginRun run;
    run.build(run.options());
    ASSERT_TRUE(run.bench_connected());
    const auto* entry = opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim");
    // The session's setup browses from the Objects folder down to the presets' items as the engine
    // answers: the node is opened once that is over, with the folder and the level in the cache.
    ASSERT_TRUE(run.frames_until([&] { return entry->setup == opc_ui::live::SetupState::Done; }));
    const opc_core::NodeId level{2, std::string("Storage.T301.Level")};
    opc_ui_test::PluginProbe::queue(*run.plugin, action::ReadNodeDetails{false, "uasim", "ns=2;s=Storage.T301.Level"});
    // Queued together with the node read so that one tick handles both. The browse should send
    // nothing, because the setup has already loaded the children.
    opc_ui_test::PluginProbe::queue(*run.plugin, action::BrowseConnection{"uasim"});
    run.tick();
    const opc_ui::nodes::NodeMeta& record = entry->info.nodes.at(level);
    ASSERT_EQ(record.pending.size(), 2u);
    EXPECT_EQ(record.pending[0].kind, NodeRequestKind::References);
    EXPECT_EQ(record.pending[1].kind, NodeRequestKind::Attributes) << "the cache knows the level is a variable";
    EXPECT_TRUE(entry->browse_requests.empty()) << "the Objects folder's children are known: no Browse again";
    // The ids are copied out before more frames run, so the wait below does not depend on the
    // record's pending list staying as it is.
    std::vector<opc_engine::RequestId> asked{record.pending[0].request, record.pending[1].request};
    const auto answered = [&] {
        return opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) {
            for (const auto& r : asked)
                if (!s.results.contains(r)) return false;
            return true;
        });
    };
    ASSERT_TRUE(run.frames_until(answered));
    opc_ui_test::PluginProbe::live(*run.plugin).shared->read([&](const shared::State& s) {
        // std::get throws if the outcome holds another alternative, such as a failure, so a
        // refused request fails the test here. The references into the state are used inside this
        // callback alone.
        const auto& references = std::get<shared::References>(s.results.at(asked[0]).outcome);
        EXPECT_EQ(references.node, level);
        EXPECT_FALSE(references.rows.empty());
        const auto& values = std::get<shared::Values>(s.results.at(asked[1]).outcome);
        // Gives the end iterator for an attribute that was not returned, so a caller must compare
        // with end before reading it.
        const auto attribute = [&](std::uint8_t id) {
            return std::find_if(values.values.begin(), values.values.end(), [&](const auto& v) { return v.attribute == id; });
        };
        EXPECT_EQ(values.values.size(), 13u) << "a variable's attributes";
        EXPECT_NE(attribute(opc_ui::nodes::attribute_node_class), values.values.end());
        const auto value = attribute(opc_ui::nodes::attribute_value);
        ASSERT_NE(value, values.values.end());
        // A missing status counts as 0, which is Good.
        EXPECT_EQ(value->value.status.value_or(0), 0u) << "the Value reads Good";
        const auto& nodes = s.connection(entry->conn)->node_info.nodes;
        // ns=0;i=85 is the Objects folder. Its children_loaded flag in the engine's cache is what
        // made the Browse above unnecessary.
        const auto browsed = nodes.find(opc_core::NodeId{0, std::uint32_t{85}});
        EXPECT_TRUE(browsed != nodes.end() && browsed->second.children_loaded);
    });
}

}  // namespace
