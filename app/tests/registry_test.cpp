/*
 * Exercises the registry that owns the plug-ins: which one it keeps for a kind, how their
 * connection lists become one, and how ids, tabs and tags find their owner. Most tests fill a
 * Built with mocks, move its entries into Registry::from_entries and query the result, while two
 * go through Registry::build and its factories. A mock lists whatever its `listed` vector holds,
 * so a test can change that vector later and call merge_connections again. Built has to outlive
 * the registry, because the mocks report their destruction to it.
 */
#include "log_capture.hpp"

#include <halvex_testing/mock_protocol.hpp>

#include "plugins.hpp"
#include "registry/registry.hpp"

#include <mqtt_ui/store/profile.hpp>
#include <mqtt_ui/store/samples.hpp>

#include <opc_ui/plugin/plugin.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace halvex;
using halvex_test::MockProtocol;
using halvex_test::summary;
using testing::NiceMock;
using testing::Return;

// Entries with a name each, so tests can say which plug-ins were kept and which destroyed.
struct Built {
    // Tests move this vector into the registry. The other members stay behind and must remain
    // alive, as the mocks refer to them.
    std::vector<PluginEntry> entries;
    // Names in the order of destruction, written by each mock's on_destroy callback.
    std::vector<std::string> destroyed;

    // Returns a pointer that does not own the mock. It stays valid after the entries are moved,
    // since only the unique_ptr moves, but dangles once the registry drops that plug-in.
    MockProtocol* add(std::string name, int kind, bool is_demo, std::vector<ConnectionSummary> listed = {}) {
        auto plugin = std::make_unique<NiceMock<MockProtocol>>(ProtocolKind(kind), std::move(listed));
        // The name is captured by value because the callback runs long after this call has
        // returned.
        plugin->on_destroy = [this, name] { destroyed.push_back(name); };
        // The mock answers with a view into the stored string. Appending to a deque leaves its
        // elements where they are; a vector could relocate them and leave earlier views dangling.
        ON_CALL(*plugin, blurb()).WillByDefault(Return(std::string_view(names.emplace_back(name))));
        MockProtocol* raw = plugin.get();
        entries.push_back(PluginEntry{std::move(plugin), is_demo});
        return raw;
    }
    std::deque<std::string> names;  // the blurbs the plug-ins answer with
};

// The blurb serves as the plug-in's name here. It is copied into a string, so the result does not
// depend on the plug-ins' lifetime.
std::vector<std::string> kept(const Registry& registry) {
    std::vector<std::string> out;
    for (const auto& plugin : registry.plugins()) out.emplace_back(plugin->blurb());
    return out;
}

// Keeps the merged order, which the tests compare as well as the content.
std::vector<std::string> ids(const Registry& registry) {
    std::vector<std::string> out;
    for (const auto& s : registry.connections()) out.push_back(s.id);
    return out;
}

// Kind 0 gets a demo, then two real ones: the first real one replaces the demo and the second
// loses to it. Kind 1 gets two demos and the first stays. Kind 2 gets its demo after the real one,
// so the demo is dropped. Kind 7 is not a kind the registry keeps.
TEST(Registry, KeepsOnePlugInPerKindAndARealOneBeatsADemo) {
    // Declared before the registry and so destroyed after it, which lets the mocks still held at
    // the end of the test report to it.
    Built built;
    built.add("demo modbus", 0, true);
    built.add("real modbus", 0, false);
    built.add("second real modbus", 0, false);
    built.add("demo opcua", 1, true);
    built.add("second demo opcua", 1, true);
    built.add("real mqtt", 2, false);
    built.add("demo mqtt", 2, true);
    built.add("kind seven", 7, false);

    Registry registry = Registry::from_entries(std::move(built.entries));

    EXPECT_EQ(kept(registry), (std::vector<std::string>{"real modbus", "demo opcua", "real mqtt"}));
    // The dropped plug-ins are gone before the registry is handed back, in the order they were met.
    EXPECT_EQ(built.destroyed, (std::vector<std::string>{"demo modbus", "second real modbus", "second demo opcua",
                                                         "demo mqtt", "kind seven"}));
}

TEST(Registry, KeepsKindOrderWhateverTheOrderOfConstruction) {
    Built built;
    built.add("mqtt", 2, false);
    built.add("modbus", 0, false);
    built.add("opcua", 1, false);
    Registry registry = Registry::from_entries(std::move(built.entries));
    // Added as kinds 2, 0, 1 and listed as 0, 1, 2.
    EXPECT_EQ(kept(registry), (std::vector<std::string>{"modbus", "opcua", "mqtt"}));
}

TEST(Registry, BuildsRealPlugInsFirstThenOneDemoPerKindWithOneClockValue) {
    std::vector<std::string> order;
    std::vector<std::int64_t> clocks;
    // Makes a factory that logs its turn. With `present` false it returns null, which is how a
    // factory says it has no plug-in to offer. `kind` and `present` are copied because the factory
    // outlives this call.
    auto real = [&](int kind, bool present) -> PluginFactory {
        return [&order, kind, present]() -> std::unique_ptr<Protocol> {
            order.push_back("real " + std::to_string(kind));
            if (!present) return nullptr;
            return std::make_unique<NiceMock<MockProtocol>>(ProtocolKind(kind));
        };
    };
    // Only kind 1 has a real plug-in, so demos have to fill kinds 0 and 2.
    std::vector<PluginFactory> factories{real(0, false), real(1, true), real(2, false)};
    DemoFactory demo = [&](ProtocolKind kind, std::int64_t now_ms) -> std::unique_ptr<Protocol> {
        order.push_back("demo " + std::to_string(int(kind)));
        clocks.push_back(now_ms);
        auto plugin = std::make_unique<NiceMock<MockProtocol>>(kind);
        ON_CALL(*plugin, blurb()).WillByDefault(Return("demo"));
        return plugin;
    };

    Registry registry = Registry::build({factories, demo}, 1'700'000'000'123);

    // A demo is built for kind 1 too, although a real plug-in exists; it is dropped afterwards by
    // the rule that a real one wins.
    EXPECT_EQ(order, (std::vector<std::string>{"real 0", "real 1", "real 2", "demo 0", "demo 1", "demo 2"}));
    // All demos get the value passed to build, so their times agree with each other.
    EXPECT_EQ(clocks, (std::vector<std::int64_t>{1'700'000'000'123, 1'700'000'000'123, 1'700'000'000'123}));
    ASSERT_EQ(registry.plugins().size(), 3u);
    EXPECT_EQ(registry.plugins()[0]->blurb(), "demo");
    EXPECT_NE(registry.plugins()[1]->blurb(), "demo");  // the real OPC UA plug-in
    EXPECT_EQ(registry.plugins()[2]->blurb(), "demo");
}

TEST(Registry, ApplicationRegistryHoldsTheThreeRealPlugIns) {
    hvx_test::TempDir config;
    // Both variables are set before build, since the plug-ins read them when they start.
    hvx_test::ScopedEnv dir("HALVEX_CONFIG_DIR", config.path().string());
    hvx_test::ScopedEnv bench_port("OPC_UI_SIM_PORT", "0");  // never the bench's own port 4841 in a test
    // Written before build as well, so that the MQTT plug-in finds saved connections at its start.
    hvx_test::write_text(config / "mqtt" / "connections.json", mqtt_ui::store::store_text(mqtt_ui::store::sample_profiles()));
    Registry registry = Registry::build(plugin_factories(), 1'700'000'000'000);
    ASSERT_EQ(registry.plugins().size(), 3u);
    // With all three kinds present, a plug-in's index equals the number of its kind.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(std::to_underlying(registry.plugins()[i]->kind()), i);
    EXPECT_NE(dynamic_cast<opc_ui::plugin::OpcPlugin*>(registry.plugins()[1].get()), nullptr) << "no demo stands in for OPC UA";
    // The two example connections a first start saves, then the 3 saved MQTT connections: the OPC UA
    // plug-in has none saved and lists its bench simulator only once the bench has an address.
    ASSERT_EQ(registry.connections().size(), 5u);
    EXPECT_EQ(registry.connections()[0].id, "simulator");
    EXPECT_EQ(registry.connections()[1].id, "simulator-client");
    EXPECT_EQ(registry.connections().back().id, "tele");
    // This is the index of the owning plug-in, not a position in the merged list: MQTT is plug-in
    // 2.
    EXPECT_EQ(registry.index_of_connection("broker"), 2u);
    EXPECT_FALSE(registry.index_of_connection("wtp")) << "the demo's canned OPC UA connections are gone";
    EXPECT_TRUE(std::filesystem::exists(config / "modbus" / "connections.json"));
    // Shut down while the temporary folder and the variables still exist; both go away at the end
    // of the test.
    for (const auto& plugin : registry.plugins()) plugin->shutdown();
}

TEST(Registry, MergesConnectionsPlugInByPlugInInTheirOwnOrder) {
    Built built;
    built.add("mqtt", 2, false, {summary("m1", ProtocolKind::Mqtt)});
    // "b2" is listed before "a1" so that a merge that sorted by id would be noticed.
    built.add("modbus", 0, false, {summary("b2"), summary("a1")});
    built.add("opcua", 1, false);  // no saved connections: contributes nothing, stays a plug-in
    Registry registry = Registry::from_entries(std::move(built.entries));

    EXPECT_EQ(ids(registry), (std::vector<std::string>{"b2", "a1", "m1"}));
    // One owner entry for each merged connection, not for each plug-in; both counts happen to be 3
    // here.
    EXPECT_EQ(registry.owner().size(), 3u);
    // "a1" is second in the merged list but belongs to plug-in 0. "m1" gives 2 because the empty
    // OPC UA plug-in still holds index 1.
    EXPECT_EQ(registry.index_of_connection("a1"), 0u);
    EXPECT_EQ(registry.index_of_connection("m1"), 2u);
    EXPECT_EQ(registry.plugins().size(), 3u);
}

TEST(Registry, MergeFollowsChangesOfThePlugInsLists) {
    Built built;
    MockProtocol* modbus = built.add("modbus", 0, false, {summary("a")});
    Registry registry = Registry::from_entries(std::move(built.entries));
    // The list is replaced behind the registry's back; the merge below must drop "a" as well as
    // add the new ids.
    modbus->listed = {summary("b"), summary("c")};
    registry.merge_connections();
    EXPECT_EQ(ids(registry), (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(registry.index_of_connection("a"));
}

TEST(Registry, ADuplicateIdStaysWithTheFirstPlugInAndIsReportedOnceWhileTheClashLasts) {
    halvex_test::LogCapture log;
    Built built;
    built.add("modbus", 0, false, {summary("bench")});
    MockProtocol* mqtt = built.add("mqtt", 2, false, {summary("bench", ProtocolKind::Mqtt), summary("broker")});
    Registry registry = Registry::from_entries(std::move(built.entries));
    // from_entries has already merged once, so the clash is met six times in all and must still
    // give a single warning.
    for (int frame = 0; frame < 5; ++frame) registry.merge_connections();

    // Only the clashing id is dropped from the second plug-in; its "broker" stays.
    EXPECT_EQ(ids(registry), (std::vector<std::string>{"bench", "broker"}));
    // The two "bench" summaries differ in kind, which shows whose was kept.
    EXPECT_EQ(registry.connections()[0].kind, ProtocolKind::Modbus);
    EXPECT_EQ(registry.index_of_connection("bench"), 0u);
    auto warnings = log.matching("a connection id is listed by two protocols; the first keeps it");
    ASSERT_EQ(warnings.size(), 1u) << log.all();
    EXPECT_NE(warnings[0].find("halvex::registry"), std::string::npos);
    EXPECT_NE(warnings[0].find("conn=\"bench\""), std::string::npos) << warnings[0];

    // The clash ends, then comes back: the id is reported again.
    mqtt->listed = {summary("broker")};
    // This merge sees no clash and has to forget the reported id; otherwise the next clash would
    // pass in silence.
    registry.merge_connections();
    mqtt->listed = {summary("bench", ProtocolKind::Mqtt)};
    registry.merge_connections();
    registry.merge_connections();
    // One warning from the first clash and one from the second, whose repeated merge adds none.
    EXPECT_EQ(log.matching("listed by two protocols").size(), 2u);
}

TEST(Registry, AnIdListedTwiceByOnePlugInKeepsTheFirstSummary) {
    halvex_test::LogCapture log;
    Built built;
    auto first = summary("bench");
    auto second = summary("bench");
    // Only the name tells the two summaries apart.
    second.name = "second";
    built.add("modbus", 0, false, {first, second});
    Registry registry = Registry::from_entries(std::move(built.entries));
    ASSERT_EQ(registry.connections().size(), 1u);
    EXPECT_EQ(registry.connections()[0].name, "Name of bench");
    // A repeat within one plug-in is reported too, not just one between two protocols.
    EXPECT_EQ(log.matching("conn=\"bench\"").size(), 1u);
}

// One tab key and the index of the plug-in it should lead to, or nullopt for none; the name is
// printed when the case fails.
struct TabRouteCase {
    const char* name;
    halvex::TabKey key;
    std::optional<std::size_t> owner;
};

TEST(Registry, RoutesByConnectionIdAndByTabKey) {
    Built built;
    built.add("modbus", 0, false, {summary("bench")});
    built.add("mqtt", 2, false, {summary("broker", ProtocolKind::Mqtt)});
    Registry registry = Registry::from_entries(std::move(built.entries));

    EXPECT_EQ(registry.by_connection("broker"), registry.plugins()[1].get());
    EXPECT_EQ(registry.by_connection("gone"), nullptr);
    // Without an OPC UA plug-in MQTT moves up to index 1, so a kind's number must not be used as
    // an index.
    EXPECT_EQ(registry.index_of_kind(ProtocolKind::Mqtt), 1u);
    EXPECT_EQ(registry.index_of_kind(ProtocolKind::OpcUa), std::nullopt);

    // Sets target and protocol separately, so a case can have one without the other or have them
    // disagree.
    auto with_protocol = [](std::string kind, std::optional<std::string> target, ProtocolKind protocol) {
        auto key = halvex::TabKey::make(std::move(kind));
        key.target = std::move(target);
        key.protocol = protocol;
        return key;
    };
    // A target is looked up among the connection ids and decides first: "bench" leads to plug-in 0
    // even with the MQTT protocol beside it. Without a target the protocol decides, and one that
    // no plug-in has, such as 9, gives no owner. A tab with neither belongs to no plug-in.
    const TabRouteCase cases[] = {
        {"target", halvex::TabKey::with_target("device", "broker"), 1},
        {"target_nobody_lists", halvex::TabKey::with_target("device", "gone"), std::nullopt},
        {"protocol_byte", with_protocol("map", std::nullopt, ProtocolKind::Mqtt), 1},
        {"protocol_without_plugin", with_protocol("map", std::nullopt, ProtocolKind::OpcUa), std::nullopt},
        {"protocol_out_of_range", with_protocol("map", std::nullopt, ProtocolKind(9)), std::nullopt},
        {"target_wins_over_protocol", with_protocol("device", "bench", ProtocolKind::Mqtt), 0},
        {"application_tab", halvex::TabKey::make("tags"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(registry.index_for_tab(c.key), c.owner) << c.name;
}

TEST(Registry, TagReadingAsksThePlugInOnlyWhileTheConnectionIsUp) {
    Built built;
    MockProtocol* modbus = built.add("modbus", 0, false,
                                     {summary("up", ProtocolKind::Modbus, LinkState::Connected),
                                      summary("sim", ProtocolKind::Modbus, LinkState::Serving),
                                      summary("down", ProtocolKind::Modbus, LinkState::Failed)});
    Registry registry = Registry::from_entries(std::move(built.entries));
    auto tag = [](std::string connection) {
        project::ProjectTag t;
        t.id = "t";
        t.connection = std::move(connection);
        return t;
    };

    // An unknown connection gives no reading state at all, unlike a known one that is down, which
    // gives Offline.
    EXPECT_EQ(registry.tag_reading(tag("nobody")), std::nullopt);

    // A connection that is down must be answered from its summary alone, without a read.
    EXPECT_CALL(*modbus, read_tag(testing::_)).Times(0);
    auto offline = registry.tag_reading(tag("down"));
    ASSERT_TRUE(offline);
    EXPECT_EQ(std::get<tag_state::Offline>(*offline).message, "Name of down is not connected");
    // Checks the no-read expectation at this point and removes it, before reads are expected
    // below.
    testing::Mock::VerifyAndClearExpectations(modbus);

    halvex::Reading reading;
    reading.value = std::int64_t(42);
    // The answers are used up in this order, one for each tag_reading call below: a value, an
    // error with a text, an error without one.
    EXPECT_CALL(*modbus, read_tag(testing::_))
        .WillOnce(Return(reading))
        .WillOnce(Return(hvx_core::fail("address refused")))
        .WillOnce(Return(hvx_core::fail("")));
    auto got = registry.tag_reading(tag("sim"));  // state 3 counts as up
    ASSERT_TRUE(got && std::holds_alternative<Reading>(*got));
    EXPECT_EQ(std::get<std::int64_t>(std::get<Reading>(*got).value), 42);
    EXPECT_EQ(std::get<tag_state::Offline>(*registry.tag_reading(tag("up"))).message, "address refused");
    // An empty error text means that no value has arrived yet, so it must not be shown as Offline
    // with a blank message.
    EXPECT_TRUE(std::holds_alternative<tag_state::NoValueYet>(*registry.tag_reading(tag("up"))));
}

TEST(Registry, RevealingAConnectionExpandsItsSiteAndItselfWhenOpen) {
    // Modbus counts its saved connections as open; MQTT keeps the default answer (not open).
    struct CountsSavedAsOpen : MockProtocol {
        using MockProtocol::MockProtocol;
        // Lets a connection count as open although its link state is NotConnected.
        bool has_connection(std::string_view id) override { return id == "saved"; }
    };
    std::vector<PluginEntry> entries;
    entries.push_back({std::make_unique<NiceMock<CountsSavedAsOpen>>(
                           ProtocolKind::Modbus,
                           std::vector{summary("up", ProtocolKind::Modbus, LinkState::Connected, "cold"),
                                       summary("saved", ProtocolKind::Modbus, LinkState::NotConnected, "irr")}),
                       false});
    entries.push_back({std::make_unique<NiceMock<MockProtocol>>(
                           ProtocolKind::Mqtt, std::vector{summary("down", ProtocolKind::Mqtt, LinkState::Failed, "")}),
                       false});
    Registry registry = Registry::from_entries(std::move(entries));

    // "up" gets its own row through its link state, "saved" only through has_connection.
    EXPECT_EQ(registry.reveal_rows("up"), (std::vector<std::string>{"s:cold", "c:up"}));
    EXPECT_EQ(registry.reveal_rows("saved"), (std::vector<std::string>{"s:irr", "c:saved"}));
    // Failed and not open, so only the site is expanded. An empty site still gives a row key, the
    // bare prefix "s:".
    EXPECT_EQ(registry.reveal_rows("down"), (std::vector<std::string>{"s:"}));
    EXPECT_TRUE(registry.reveal_rows("nobody").empty());
}

TEST(Registry, AddressActionsComeFromThePlugInsThatOfferOneInRegistryOrder) {
    // A registry built without entries must cope with the query too.
    Registry empty;
    EXPECT_TRUE(empty.address_actions().empty());

    Built built;
    built.add("modbus", 0, false);
    built.add("opcua", 1, false);
    built.add("mqtt", 2, false);
    Registry none = Registry::from_entries(std::move(built.entries));
    // Plug-ins that keep the default answer add nothing, not even an empty place.
    EXPECT_TRUE(none.address_actions().empty());

    struct Offering : MockProtocol {
        using MockProtocol::MockProtocol;
        std::optional<ProtocolAction> address_action() override {
            ProtocolAction a;
            a.title = "Read or write a Modbus address…";
            return a;
        }
    };
    std::vector<PluginEntry> entries;
    entries.push_back({std::make_unique<NiceMock<MockProtocol>>(ProtocolKind::Modbus), false});
    entries.push_back({std::make_unique<NiceMock<Offering>>(ProtocolKind::Mqtt), false});
    Registry registry = Registry::from_entries(std::move(entries));
    auto actions = registry.address_actions();
    ASSERT_EQ(actions.size(), 1u);
    // The number is the plug-in's index in the registry, not the action's place in this list: the
    // plug-in at index 0 offers none.
    EXPECT_EQ(actions[0].first, 1u);
    EXPECT_EQ(actions[0].second.title, "Read or write a Modbus address…");
}

}  // namespace
