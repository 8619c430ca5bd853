// Which gateway pairs each plug-in hears about: the registry's selection by the owners of the pair's
// two connections, and the round's prepared shares, which must be that selection.
#include <halvex_testing/mock_protocol.hpp>

#include "fusion/gateway.hpp"
#include "fusion/gateway_round.hpp"
#include "registry/registry.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace halvex;
using halvex_test::MockProtocol;
using halvex_test::summary;
using testing::_;
using testing::NiceMock;

// One plug-in per kind, in kind order, each listing its connections.
Registry registry_of(std::vector<std::pair<ProtocolKind, std::vector<std::string>>> plugins) {
    std::vector<PluginEntry> entries;
    for (auto& [kind, ids] : plugins) {
        std::vector<ConnectionSummary> listed;
        for (const std::string& id : ids) listed.push_back(summary(id, kind));
        entries.push_back({std::make_unique<NiceMock<MockProtocol>>(kind, std::move(listed)), false});
    }
    return Registry::from_entries(std::move(entries));
}

GatewayPairRow status(std::string id, std::string source_connection, std::string published_connection) {
    GatewayPairRow row;
    row.id = std::move(id);
    row.source_tag.tag.connection = std::move(source_connection);
    row.published_tag.tag.connection = std::move(published_connection);
    return row;
}

std::vector<std::string> ids_of(std::span<const GatewayPairRow> rows) {
    std::vector<std::string> out;
    for (const GatewayPairRow& row : rows) out.push_back(row.id);
    return out;
}

TEST(PairsForPlugin, SelectsThePairsWithAnEndOnThePlugInsOwnConnections) {
    // "bench" is listed by Modbus and OPC UA: the first in registry order owns it.
    const Registry registry = registry_of({{ProtocolKind::Modbus, {"plc", "bench"}},
                                           {ProtocolKind::OpcUa, {"ua1", "bench"}},
                                           {ProtocolKind::Mqtt, {"broker"}}});
    const std::vector<GatewayPairRow> statuses{
        status("same", "plc", "plc"),           // both ends on Modbus: once
        status("across", "plc", "broker"),      // Modbus and MQTT
        status("ua-mqtt", "ua1", "broker"),     // OPC UA and MQTT
        status("half", "nobody", "broker"),     // one end unowned
        status("unowned", "nobody", "none"),    // no end owned
        status("case", "PLC", "ua1"),           // ids compare exactly: "PLC" is nobody's
        status("shared", "bench", "ua1"),       // bench is Modbus's; ua1 is OPC UA's
        status("shared-only", "bench", "bench"),
    };
    const struct {
        std::size_t plugin;
        std::vector<std::string> ids;
    } cases[] = {
        {0, {"same", "across", "shared", "shared-only"}},
        {1, {"ua-mqtt", "case", "shared"}},
        {2, {"across", "ua-mqtt", "half"}},
        {3, {}},  // a position no plug-in holds
    };
    for (const auto& c : cases) EXPECT_EQ(ids_of(registry.pairs_for_plugin(statuses, c.plugin)), c.ids) << c.plugin;

    EXPECT_TRUE(Registry().pairs_for_plugin(statuses, 0).empty()) << "an owner map without entries selects nothing";
    EXPECT_TRUE(registry.pairs_for_plugin({}, 0).empty());
    EXPECT_EQ(registry.pair_owners("plc", "plc"), (PairOwners{0, std::nullopt}));
    EXPECT_EQ(registry.pair_owners("nobody", "broker"), (PairOwners{std::nullopt, 2}));
}

TEST(PairsForPlugin, CopiesASelectedStatusWhole) {
    const Registry registry = registry_of({{ProtocolKind::Modbus, {"plc"}}, {ProtocolKind::Mqtt, {"broker"}}});
    GatewayPairRow row = status("p1", "plc", "broker");
    row.tolerance = 0.5;
    row.label = "Energy";
    row.source = "cr2.energy";
    row.published = "gw.energy";
    row.via = "gateway 1";
    row.source_tag.plugin = 0;
    row.published_tag.tag.id = "gw.energy";
    row.comparison.outcome = halvex::outcome::Disagree{};
    const std::vector<GatewayPairRow> statuses{row};
    for (const std::size_t plugin : {0u, 1u}) {
        const auto selected = registry.pairs_for_plugin(statuses, plugin);
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected[0].tolerance, 0.5);
        EXPECT_EQ(selected[0].label, "Energy");
        EXPECT_EQ(selected[0].source, "cr2.energy");
        EXPECT_EQ(selected[0].published, "gw.energy");
        EXPECT_EQ(selected[0].via, "gateway 1");
        EXPECT_EQ(selected[0].source_tag.plugin, 0u);
        EXPECT_EQ(selected[0].published_tag.tag, row.published_tag.tag);
        EXPECT_TRUE(std::holds_alternative<halvex::outcome::Disagree>(selected[0].comparison.outcome));
    }
}

TEST(PairsForPlugin, TheRoundsSharesAreTheSelectionOfItsWholeResults) {
    // Three plug-ins; pairs whose ends sit on every combination of their connections.
    std::vector<PluginEntry> entries;
    for (const auto& [kind, id] : {std::pair{ProtocolKind::Modbus, "plc"}, {ProtocolKind::OpcUa, "ua1"}, {ProtocolKind::Mqtt, "broker"}}) {
        auto plugin = std::make_unique<NiceMock<MockProtocol>>(kind, std::vector{summary(id, kind)});
        ON_CALL(*plugin, read_tag(_)).WillByDefault([](const project::ProjectTag&) {
            Reading r;
            r.value = 1.0;
            r.read_at = 1'000'000;
            return hvx_core::Result<Reading>(r);
        });
        entries.push_back({std::move(plugin), false});
    }
    const Registry registry = Registry::from_entries(std::move(entries));
    const std::vector<std::string> connections{"plc", "ua1", "broker"};
    std::vector<project::ProjectTag> tags;
    std::vector<project::ProjectPair> pairs;
    for (const std::string& from : connections)
        for (const std::string& to : connections) {
            const std::string s = "s-" + from + "-" + to;
            const std::string p = "p-" + from + "-" + to;
            tags.push_back({s, "source", from, "", project::ModbusAddress{1, 0}});
            tags.push_back({p, "copy", to, "", project::ModbusAddress{1, 1}});
            pairs.push_back({from + ">" + to, "Pair", s, p, "", std::nullopt});
        }
    fusion::gateway::SourceHistory history;
    fusion::gateway::PairRound round;
    std::vector<fusion::tags::PairCheck> results;
    ASSERT_TRUE(round.turn(fusion::gateway::RoundInputs{pairs, tags, 1, registry, history, 1'000'000, 1'000'000}, results));
    ASSERT_EQ(results.size(), 9u);
    const std::vector<GatewayPairRow> statuses = fusion::gateway::pair_outcomes(results, registry);
    for (std::size_t plugin = 0; plugin <= registry.plugins().size(); ++plugin) {
        const auto selected = ids_of(registry.pairs_for_plugin(statuses, plugin));
        EXPECT_EQ(ids_of(round.rows_of(plugin)), selected) << plugin;
        EXPECT_EQ(selected.size(), plugin < 3 ? 5u : 0u) << plugin << ": its own pair and two each way";
    }
}

}  // namespace
