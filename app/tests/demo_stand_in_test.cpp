// A protocol whose real plug-in is left out of the build is served by the demo plug-in: the whole
// shell over a registry built as the program builds it, with the real plug-in of each kind in turn
// missing.
#include "plugins.hpp"
#include "shell_fixture.hpp"

#include <halvex/demo/demo_protocol.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace halvex;
using halvex_test::ShellFixture;
using halvex_test::ShellMock;
using ::testing::NiceMock;

constexpr ProtocolKind kinds[] = {ProtocolKind::Modbus, ProtocolKind::OpcUa, ProtocolKind::Mqtt};

// The program's factories with the real plug-in of `missing` left out: the other two are mocks.
PluginFactories without(ProtocolKind missing) {
    PluginFactories factories{{}, demo::make_demo};
    for (auto kind : kinds)
        if (kind != missing) factories.real.push_back([kind] { return std::make_unique<NiceMock<ShellMock>>(kind); });
    return factories;
}

// The shell over that registry, its clocks in the test's hands.
struct StandIn {
    explicit StandIn(ProtocolKind missing) {
        f.app = std::make_unique<frame::App>(Registry::build(without(missing), std::int64_t(f.wall_ms)),
                                             project::Project{}, Settings{}, std::nullopt);
        f.app->set_clocks({.monotonic = [this] { return f.mono; }, .wall_ms = [this] { return f.wall_ms; }});
    }
    const Registry& registry() const { return f.app->registry(); }
    // The connection's row in the side panel's tree (the home page lists connections too).
    bool in_tree(std::string_view name) {
        const auto item = f.harness().item(name);
        return item && item->rect.max.x <= 40 + f.app->settings().side_width + 1;
    }
    ShellFixture f;
};

project::ProjectTag tag(std::string connection, project::TagAddress address) {
    project::ProjectTag t;
    t.id = "t";
    t.connection = std::move(connection);
    t.address = std::move(address);
    return t;
}

struct Case {
    ProtocolKind missing;
    std::vector<std::string> names;  // the canned connections the explorer lists
    std::string opened;              // the connection opened from the explorer
    TabKey tab;                      // the tab that opens
    std::string title;               // and its title
    project::ProjectTag tag;         // a sample tag whose value moves
    std::int64_t period;             // once every this many ms
    std::int64_t phase = 0;          // ms after a whole period that the value changes
};

std::vector<Case> cases() {
    auto with_item = [](std::string kind, std::string target, std::string item) {
        auto key = TabKey::with_target(std::move(kind), std::move(target));
        key.item = std::move(item);
        return key;
    };
    return {
        {ProtocolKind::Modbus, {"Bench RS-485", "Modbus simulator", "Cold rooms, line A", "Irrigation PLC", "Pump house"},
         "Bench RS-485", TabKey::with_target("bus", "bench"), "Bus", tag("irr", project::ModbusAddress{1, 1}), 5'000},
        {ProtocolKind::OpcUa,
         {"Treatment SCADA", "Plant historian", "Lab PLC", "OPC UA simulator", "Line 2 edge gateway", "Palletizer"},
         "Treatment SCADA", with_item("items", "wtp", "1"), "Intake overview",
         tag("wtp", project::OpcUaAddress{"nsu=urn:example:water-plant;s=Storage.T301.Level"}), 1'000},
        {ProtocolKind::Mqtt, {"Plant broker", "MQTT simulator", "Telemetry broker"}, "Plant broker",
         TabKey::with_target("topics", "broker"), "Topics", tag("tele", project::MqttAddress{"wtp/intake/p101", std::nullopt, "$.speed"}),
         1'000, 980},  // the gateway re-publishes the pump speed 980 ms after the source took it
    };
}

TEST(DemoStandIn, ServesTheProtocolWhoseRealPlugInIsMissing) {
    for (const auto& c : cases()) {
        const int byte = std::to_underlying(c.missing);
        StandIn s(c.missing);
        ASSERT_EQ(s.registry().plugins().size(), 3u) << byte;
        for (auto kind : kinds) {
            const auto* plugin = s.registry().plugin(*s.registry().index_of_kind(kind));
            EXPECT_EQ(dynamic_cast<const demo::DemoProtocol*>(plugin) != nullptr, kind == c.missing)
                << byte << ": a real plug-in always wins over the demo of its kind";
        }

        // The explorer lists the canned connections.
        s.f.frame();
        s.f.frame();
        for (const auto& name : c.names) EXPECT_TRUE(s.in_tree(name)) << name;

        // Opening one from the explorer opens its tab with the demo's title.
        halvex_test::Pointer pointer{s.f};
        pointer.move(s.f.harness().rect(c.opened).centre());
        for (int i = 0; i < 2; ++i) {
            pointer.down();
            pointer.up();
        }
        pointer.settle();
        ASSERT_EQ(s.f.app->strip().tabs.size(), 1u) << byte;
        EXPECT_EQ(s.f.app->strip().tabs[0].key, c.tab) << byte;
        const auto title = s.registry().plugin(*s.registry().index_for_tab(c.tab))->tab_title(c.tab);
        ASSERT_TRUE(title) << byte;
        EXPECT_EQ(title->title, c.title) << byte;

        // A sample tag's reading moves with the frame clock: the same within its period, then on.
        auto reading = [&] {
            const auto r = s.registry().tag_reading(c.tag);
            if (!r || !std::holds_alternative<Reading>(*r)) throw std::runtime_error("no reading");
            return std::get<Reading>(*r);
        };
        s.f.wall_ms += std::uint64_t(c.phase) - s.f.wall_ms % std::uint64_t(c.period * 10);  // the start of a period
        s.f.frame();
        const Reading first = reading();
        s.f.advance(std::chrono::milliseconds(c.period - 1));
        s.f.frame();
        EXPECT_EQ(reading().value, first.value) << byte;
        bool moved = false;
        for (int i = 0; i < 120 && !moved; ++i) {
            s.f.advance(std::chrono::milliseconds(c.period));
            s.f.frame();
            moved = reading().value != first.value && reading().read_at > first.read_at;
        }
        EXPECT_TRUE(moved) << byte;
    }
}

TEST(DemoStandIn, TheProgramOffersOneRealFactoryPerProtocolItIsBuiltWith) {
    const auto factories = plugin_factories();
    const auto built = std::count_if(std::begin(kinds), std::end(kinds), built_with);
    EXPECT_EQ(factories.real.size(), std::size_t(built));
    EXPECT_TRUE(factories.demo);
}

TEST(DemoStandIn, WithoutAnyRealPlugInTheProgramIsAllDemos) {
    if (std::any_of(std::begin(kinds), std::end(kinds), built_with)) GTEST_SKIP() << "a real plug-in is built in";
    Registry registry = Registry::build(plugin_factories(), 1'700'000'000'000);
    ASSERT_EQ(registry.plugins().size(), 3u);
    for (const auto& plugin : registry.plugins()) EXPECT_NE(dynamic_cast<demo::DemoProtocol*>(plugin.get()), nullptr);
    EXPECT_EQ(registry.connections().size(), 5u + 6u + 3u);
    EXPECT_EQ(registry.index_of_connection("linea"), 0u);
    EXPECT_EQ(registry.index_of_connection("wtp"), 1u);
    EXPECT_EQ(registry.index_of_connection("broker"), 2u);
}

}  // namespace
