// The node metadata cache's pass over answers written by hand into an engine state: how each kind
// of answer changes a node's entry, which follow-up reads go out, what is published, and that a
// failed extra read keeps the node's attributes shown.
#include "nodes_meta_fixture.hpp"

#include <opc_ui/nodes/node_cache.hpp>

#include <opc_core/nodeid/text.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

namespace nodes = opc_ui::nodes;
namespace shared = opc_engine::engine::shared;
using opc_ui_test::eu_information;
using opc_ui_test::eu_range;
using opc_ui_test::good;
using opc_ui_test::localized;
using opc_ui_test::ns0;
using opc_ui_test::reference;
using opc_ui_test::with_status;
using opc_core::Variant;
using opc_engine::RequestId;
using Texts = std::vector<std::string>;

const opc_core::NodeId cache_level{2, std::string("Tank.Level")};

shared::Values values(std::vector<std::pair<opc_core::NodeId, opc_core::DataValue>> results, std::uint8_t attribute = 13) {
    shared::Values out;
    for (auto& [node, value] : results) out.values.push_back({node, attribute, std::move(value)});
    return out;
}

shared::Values attributes(std::vector<nodes::AttrValue> results) {
    shared::Values out;
    for (auto& a : results) out.values.push_back({cache_level, a.attribute, std::move(a.value)});
    return out;
}

shared::Failed cache_failed(std::string text) { return shared::Failed{shared::EngineError{std::move(text), std::nullopt}}; }

// One connection's cache, the engine's results, and the Reads the pass sends, as text.
struct CachePass {
    nodes::ServerInfoCache cache;
    shared::State state;
    Texts sent;
    std::vector<RequestId> answered;
    std::uint64_t next_id = 100;
    std::chrono::steady_clock::time_point now{std::chrono::hours(5)};
    nodes::ReadSender read = [this](std::vector<opc_core::NodeId> ids, std::vector<std::uint8_t> attrs) {
        std::string line = "Read";
        for (const auto& id : ids) line += " " + opc_core::nodeid::text::node_id_text(id);
        for (const auto a : attrs) line += " @" + std::to_string(a);
        sent.push_back(line);
        return RequestId{next_id++};
    };

    bool run() { return nodes::update_server_info(cache, {read, state, now, answered}); }
    // The request `n`-th from the oldest of the node, which must be pending.
    RequestId pending(std::size_t n = 0) { return meta().pending.at(n).request; }
    nodes::NodeMeta& meta() { return cache.nodes[cache_level]; }
    void answer(RequestId id, shared::Outcome outcome, std::chrono::milliseconds after = {}) {
        state.results.emplace(id, shared::ResultEntry{std::move(outcome), opc_engine::ConnId{1}, now + after, {}, false});
    }
    // The node as opened with its class unknown: a Browse and a NodeClass read outstanding.
    void open_unknown() {
        meta().pending.push_back({RequestId{1}, nodes::NodeRequestKind::References, std::nullopt, {}});
        meta().pending.push_back({RequestId{2}, nodes::NodeRequestKind::NodeClass, std::nullopt, {}});
    }
    // The node as opened with its class known to be a variable.
    void open_variable() {
        meta().node_class = opc_ui::nodes::EngineClass::Variable;
        meta().pending.push_back({RequestId{1}, nodes::NodeRequestKind::References, std::nullopt, {}});
        nodes::read_class_attributes(read, meta(), cache_level, opc_ui::nodes::EngineClass::Variable, now);
        sent.clear();
    }
    const nodes::NodeView& view() { return cache.published->nodes.at(cache_level); }
};

TEST(NodesCache, ANodeClassAnswerDecidesTheAttributesRead) {
    struct Case {
        std::string what;
        opc_core::DataValue value;
        std::optional<opc_ui::nodes::EngineClass> node_class;
        std::optional<std::string> error;
        Texts sent;
    };
    const std::vector<Case> cases = {
        {"an object", good(Variant(std::int32_t{1})), opc_ui::nodes::EngineClass::Object, std::nullopt, {"Read ns=2;s=Tank.Level @1 @2 @3 @4 @5 @12"}},
        {"a view", good(Variant(std::int32_t{128})), opc_ui::nodes::EngineClass::View, std::nullopt, {"Read ns=2;s=Tank.Level @1 @2 @3 @4 @5 @11 @12"}},
        {"two bits, status Good", with_status(0, Variant(std::int32_t{6})), std::nullopt, "Good", {}},
        {"bit 8", with_status(0, Variant(std::int32_t{256})), std::nullopt, "Good", {}},
        {"no status and no use", good(Variant(std::int32_t{6})), std::nullopt, "the server did not answer the Read", {}},
        {"an Uncertain class", with_status(0x40000000, Variant(std::int32_t{2})), std::nullopt, "Uncertain", {}},
        {"a node the server does not know", with_status(0x80340000), std::nullopt, "Bad_NodeIdUnknown", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CachePass pass;
        pass.open_unknown();
        pass.answer(RequestId{2}, values({{cache_level, c.value}}, 2));
        EXPECT_TRUE(pass.run());
        EXPECT_EQ(pass.meta().node_class, c.node_class);
        EXPECT_EQ(pass.meta().error, c.error);
        EXPECT_EQ(pass.sent, c.sent);
        EXPECT_EQ(pass.answered, std::vector{RequestId{2}});
        const std::size_t still = c.sent.empty() ? 1 : 2;
        EXPECT_EQ(pass.meta().pending.size(), still) << "the Browse stays, the attributes read joins it";
    }
}

TEST(NodesCache, OnlyAnsweredRequestsLeavePending) {
    CachePass pass;
    pass.open_unknown();
    EXPECT_FALSE(pass.run()) << "nothing answered: nothing published";
    const nodes::SharedServerInfo before = pass.cache.published;
    EXPECT_EQ(pass.run(), false);
    EXPECT_EQ(pass.cache.published, before);

    pass.answer(RequestId{2}, values({{cache_level, good(Variant(std::int32_t{2}))}}, 2));
    EXPECT_TRUE(pass.run());
    ASSERT_EQ(pass.meta().pending.size(), 2u);
    EXPECT_EQ(pass.meta().pending[0].kind, nodes::NodeRequestKind::References) << "unanswered, kept first";
    EXPECT_EQ(pass.meta().pending[1].kind, nodes::NodeRequestKind::Attributes);
    EXPECT_EQ(pass.meta().pending[1].sent_at, pass.now);
    EXPECT_NE(pass.cache.published, before);
    EXPECT_TRUE(std::holds_alternative<nodes::BodyLoading>(pass.view().body));
    EXPECT_TRUE(std::holds_alternative<nodes::RowsNotYet>(pass.view().references));
}

TEST(NodesCache, AnAttributesAnswerFillsTheNodeOrNamesItsFailure) {
    CachePass pass;
    pass.open_variable();
    pass.answer(pass.pending(1), attributes({{2, good(Variant(std::int32_t{2}))}, {13, good(Variant(4.5))}}),
                std::chrono::milliseconds(40));
    pass.run();
    EXPECT_EQ(pass.meta().read_ms, 40.0);
    ASSERT_EQ(pass.meta().attributes.size(), 2u);
    EXPECT_EQ(pass.meta().attributes[1], (nodes::AttrValue{13, good(Variant(4.5))}));
    EXPECT_TRUE(std::holds_alternative<nodes::NodeSummary>(pass.view().body));

    // An answer without results empties the attributes again and keeps its round trip.
    nodes::read_class_attributes(pass.read, pass.meta(), cache_level, opc_ui::nodes::EngineClass::Variable, pass.now);
    pass.answer(pass.pending(1), attributes({}), std::chrono::milliseconds(7));
    pass.run();
    EXPECT_TRUE(pass.meta().attributes.empty());
    EXPECT_EQ(pass.meta().read_ms, 7.0);
    EXPECT_TRUE(std::holds_alternative<nodes::BodyLoading>(pass.view().body));

    // A first result that is Bad names the node's failure and leaves the rest as it was.
    nodes::read_class_attributes(pass.read, pass.meta(), cache_level, opc_ui::nodes::EngineClass::Variable, pass.now);
    pass.answer(pass.pending(1), attributes({{1, with_status(0x80340000)}, {2, good(Variant(std::int32_t{1}))}}));
    pass.run();
    EXPECT_EQ(pass.meta().error, "Bad_NodeIdUnknown");
    EXPECT_EQ(pass.meta().node_class, opc_ui::nodes::EngineClass::Variable);
    const auto* body = std::get_if<nodes::BodyFailed>(&pass.view().body);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->text, "Bad_NodeIdUnknown");
}

TEST(NodesCache, EngineErrorsLandWhereTheyBelong) {
    CachePass pass;
    pass.open_variable();
    pass.answer(pass.pending(0), cache_failed("The session is gone"));
    pass.run();
    const auto* references = std::get_if<nodes::ReferencesFailed>(&pass.meta().references);
    ASSERT_TRUE(references);
    EXPECT_EQ(references->text, "The session is gone");
    EXPECT_FALSE(pass.meta().error) << "a failed Browse leaves the attributes to come";
    pass.answer(pass.pending(0), cache_failed("Request timed out"));
    pass.run();
    EXPECT_EQ(pass.meta().error, "Request timed out");
    EXPECT_TRUE(std::holds_alternative<nodes::RowsFailed>(pass.view().references));
}

// A variable with the two unit properties, one other property and one of another type.
shared::References variable_references() {
    return shared::References{cache_level,
                              {reference(46, opc_core::NodeId{2, std::string("Tank.Level.EURange")}, "EURange"),
                               reference(46, opc_core::NodeId{2, std::string("Tank.Level.Definition")}, "Definition"),
                               reference(47, opc_core::NodeId{2, std::string("Tank.Level.Alt")}, "EURange"),
                               reference(46, opc_core::NodeId{2, std::string("Tank.Level.Back")}, "EURange", false),
                               reference(46, opc_core::NodeId{2, std::string("Tank.Level.EU")}, "EngineeringUnits")}};
}

TEST(NodesCache, FollowUpReadsGoOutOnceBothAnswersAreIn) {
    struct Case {
        std::string what;
        shared::Outcome references;
        opc_core::NodeId data_type;
        Texts sent;
    };
    const std::vector<Case> cases = {
        {"unit properties and a server type", variable_references(), opc_core::NodeId{3, std::uint32_t{3002}},
         {"Read ns=2;s=Tank.Level.EURange ns=2;s=Tank.Level.EU @13", "Read ns=3;i=3002 @4"}},
        {"a built-in type", variable_references(), ns0(11), {"Read ns=2;s=Tank.Level.EURange ns=2;s=Tank.Level.EU @13"}},
        {"no unit property", shared::References{cache_level, {reference(47, ns0(1), "EURange")}}, ns0(29), {}},
        {"a failed Browse", cache_failed("Bad_Timeout"), opc_core::NodeId{3, std::uint32_t{3002}}, {"Read ns=3;i=3002 @4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CachePass pass;
        pass.open_variable();
        pass.answer(pass.pending(1), attributes({{14, good(Variant(c.data_type))}}));
        pass.run();
        EXPECT_EQ(pass.sent, Texts{}) << "not before the references are in";
        pass.answer(pass.pending(0), c.references);
        pass.run();
        EXPECT_EQ(pass.sent, c.sent);
        EXPECT_TRUE(pass.meta().extras_requested);
        nodes::read_class_attributes(pass.read, pass.meta(), cache_level, opc_ui::nodes::EngineClass::Variable, pass.now);
        pass.sent.clear();
        pass.answer(pass.meta().pending.back().request, attributes({{14, good(Variant(c.data_type))}}));
        pass.run();
        EXPECT_EQ(pass.sent, Texts{}) << "decided once for the entry";
    }
}

TEST(NodesCache, PropertyAndDataTypeAnswersFeedTheSummary) {
    CachePass pass;
    pass.open_variable();
    pass.answer(pass.pending(1), attributes({{13, good(Variant(42.0))}, {14, good(Variant(opc_core::NodeId{3, std::uint32_t{3002}}))}}));
    pass.answer(pass.pending(0), variable_references());
    pass.run();
    ASSERT_EQ(pass.meta().pending.size(), 2u);
    EXPECT_EQ(pass.meta().pending[0].properties,
              (std::vector<nodes::PropertyNode>{{opc_core::NodeId{2, std::string("Tank.Level.EURange")}, "EURange"},
                                                {opc_core::NodeId{2, std::string("Tank.Level.EU")}, "EngineeringUnits"}}));
    pass.answer(pass.pending(0), values({{opc_core::NodeId{2, std::string("Tank.Level.EU")}, eu_information("m")},
                                         {opc_core::NodeId{2, std::string("Elsewhere")}, eu_range(0, 1)},
                                         {opc_core::NodeId{2, std::string("Tank.Level.EURange")}, eu_range(0, 100)}}));
    pass.answer(pass.pending(1), values({{opc_core::NodeId{3, std::uint32_t{3002}}, good(localized("", std::nullopt))}}, 4));
    EXPECT_TRUE(pass.run());
    EXPECT_EQ(pass.meta().properties.size(), 2u) << "the result of no requested node is skipped";
    EXPECT_EQ(pass.meta().data_type_name, "") << "a present text, even empty";
    const auto* summary = std::get_if<nodes::NodeSummary>(&pass.view().body);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->value_row.units, "m");
    EXPECT_EQ(summary->value_row.decimals, 1);
    EXPECT_EQ(summary->data_type, "");
    EXPECT_FALSE(pass.view().note);
}

// A lost extra read does not hide what was read of the node.
TEST(NodesCache, AFailedExtraReadKeepsTheAttributesShownWithANote) {
    struct Case {
        std::size_t failing;  // 0 the properties, 1 the data type name
        std::string note;
    };
    const std::vector<Case> cases = {
        {0, "The EURange and EngineeringUnits could not be read: The session is gone"},
        {1, "The data type's name could not be read: The session is gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        CachePass pass;
        pass.open_variable();
        pass.answer(pass.pending(1), attributes({{4, good(localized("Level", std::nullopt))}, {14, good(Variant(opc_core::NodeId{3, std::uint32_t{3002}}))}}));
        pass.answer(pass.pending(0), variable_references());
        pass.run();
        pass.answer(pass.pending(c.failing), cache_failed("The session is gone"));
        EXPECT_TRUE(pass.run());
        EXPECT_FALSE(pass.meta().error);
        const auto* summary = std::get_if<nodes::NodeSummary>(&pass.view().body);
        ASSERT_TRUE(summary) << "the body stays Ready";
        EXPECT_EQ(summary->name, "Level");
        EXPECT_EQ(pass.view().note, c.note);
    }
}

TEST(NodesCache, PublishedReferenceRowsAreLabelledForTheList) {
    CachePass pass;
    pass.open_variable();
    shared::ReferenceRow unnamed = reference(47, opc_core::NodeId{2, std::uint32_t{9}}, "");
    shared::ReferenceRow browse_only = reference(47, ns0(2), "");
    browse_only.browse_name.name = "";
    shared::ReferenceRow empty_display = reference(47, ns0(3), "Motor");
    empty_display.display_name.text = "";
    pass.answer(pass.pending(0), shared::References{cache_level, {reference(40, ns0(63), "BaseDataVariableType"), unnamed, browse_only, empty_display}});
    pass.run();
    const auto* rows = std::get_if<nodes::RefRows>(&pass.view().references);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 4u);
    EXPECT_EQ(rows->rows[0], (nodes::RefRow{"HasTypeDefinition", "BaseDataVariableType", ns0(63), true, opc_ui::nodes::EngineClass::Variable}));
    EXPECT_EQ(rows->rows[1].label, "ns=2;i=9");
    EXPECT_EQ(rows->rows[2].label, "") << "a browse name, even empty";
    EXPECT_EQ(rows->rows[3].label, "Motor") << "an empty display name gives way";
}

}  // namespace
