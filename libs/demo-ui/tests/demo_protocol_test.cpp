#include <halvex_testing/mock_protocol.hpp>

#include <halvex/demo/demo_protocol.hpp>
#include <halvex/demo/fixture.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace {

using namespace halvex;
using demo::DemoProtocol;
using halvex_test::CtxFixture;
using halvex::TabKey;
namespace icons = tessel_ui::icons;

TabKey key(std::string kind, std::optional<std::string> target, std::optional<std::string> item = {}) {
    auto k = TabKey::make(std::move(kind));
    k.target = std::move(target);
    k.item = std::move(item);
    return k;
}

TEST(DemoProtocol, AnswersItsKindsIdentityAndConnections) {
    DemoProtocol demo(ProtocolKind::OpcUa, 1000);
    EXPECT_EQ(demo.kind(), ProtocolKind::OpcUa);
    EXPECT_EQ(demo.icon(), protocol_icon(ProtocolKind::OpcUa));
    auto listed = demo.connections();
    ASSERT_EQ(listed.size(), 6u);
    for (const auto& c : listed) EXPECT_EQ(c.kind, ProtocolKind::OpcUa);
    EXPECT_EQ(demo.blurb(), "opc.tcp, security policies, subscriptions, history, alarms");
    EXPECT_EQ(listed[1], (ConnectionSummary{"hist", "Plant historian", "PL", "#C9912C", "wtp", false, true,
                                            ProtocolKind::OpcUa, LinkState::Connected}));
}

TEST(DemoProtocol, StandsInForNeitherModbusNorMqtt) {
    // The real Modbus and MQTT plug-ins are in every build: the demo has no content of theirs and
    // makes no stand-in for them.
    for (const auto& [kind, byte] : {std::pair{ProtocolKind::Modbus, 0}, std::pair{ProtocolKind::Mqtt, 2}}) {
        EXPECT_EQ(demo::make_demo(kind, 0), nullptr) << byte;
        EXPECT_TRUE(demo::fixture::connections_of(kind).empty()) << byte;
        EXPECT_TRUE(demo::fixture::watch_list(std::uint8_t(byte)).empty()) << byte;
        EXPECT_TRUE(demo::samples_for_kind(demo::fixture::decoder_samples(), kind).empty()) << byte;
    }
    EXPECT_NE(demo::make_demo(ProtocolKind::OpcUa, 0), nullptr);
}

TEST(DemoFixture, KeepsItsIdsDistinctAndNamesConnections) {
    std::set<std::string> ids;
    const auto connections = demo::fixture::connections_of(ProtocolKind::OpcUa);
    for (const auto& c : connections) ids.insert(c.id);
    EXPECT_EQ(ids.size(), connections.size());
    EXPECT_EQ(demo::fixture::connection_name("uasim"), "OPC UA simulator");
    EXPECT_EQ(demo::fixture::connection_name("tele"), "tele") << "no MQTT connection of the demo any more";
    EXPECT_EQ(demo::fixture::connection_name("x"), "x");
    EXPECT_EQ(demo::fixture::connection_name(""), "");
    // The list starts with a complete, live connection.
    EXPECT_TRUE(demo::fixture::opcua_session().front().live());
}

TEST(DemoTabTitle, FindsRowsFixedViewsAndDocuments) {
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    auto with_protocol = [](std::string kind, std::string item, ProtocolKind protocol) {
        auto k = TabKey::make(std::move(kind));
        k.item = std::move(item);
        k.protocol = protocol;
        return k;
    };
    struct Case {
        const char* name;
        DemoProtocol* demo;
        TabKey key;
        std::optional<TabTitle> title;
    };
    const Case cases[] = {
        {"bus_of_another_kind", &opcua, key("bus", "gw2"), std::nullopt},
        {"subscription", &opcua, key("items", "wtp", "1"), TabTitle{icons::list, "Intake overview"}},
        {"unknown_subscription", &opcua, key("items", "wtp", "9"), std::nullopt},
        {"simulator_without_row", &opcua, key("sim", "wtp"), TabTitle{icons::flask_conical, "Simulator"}},
        {"space_of_a_live_connection", &opcua, key("space", "hist"), TabTitle{icons::list_tree, "Address space"}},
        {"space_without_row_offline", &opcua, key("space", "gw2"), std::nullopt},
        {"server_without_row", &opcua, key("server", "pal"), TabTitle{icons::server, "Server"}},
        {"node", &opcua, key("node", "wtp", "ns=2;s=Intake.P101"), TabTitle{icons::tag, "ns=2;s=Intake.P101"}},
        {"node_without_item", &opcua, key("node", "wtp"), std::nullopt},
        {"fixed_row", &opcua, key("trace", "wtp"), TabTitle{icons::activity, "Trace"}},
        {"unknown_kind", &opcua, key("nothing", "wtp"), std::nullopt},
        {"unknown_connection", &opcua, key("items", "nobody"), std::nullopt},
        {"document", &opcua, with_protocol("watch", "extruder.uawatch.yaml", ProtocolKind::OpcUa),
         TabTitle{icons::file_json, "extruder.uawatch.yaml"}},
        {"document_of_another_kind", &opcua, with_protocol("map", "cold-storage.mqmap.yaml", ProtocolKind::Mqtt), std::nullopt},
        {"neither", &opcua, TabKey::make("items"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.demo->tab_title(c.key), c.title) << c.name;
}

TEST(DemoProtocol, CommandsItCannotCarryOutSayWhichModuleIsMissing) {
    CtxFixture f;
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    opcua.run_command(f.ctx, "discover");
    opcua.run_command(f.ctx, "connect:wtp");
    ASSERT_EQ(f.requests.size(), 2u);
    const auto& first = std::get<request::ShowToast>(f.requests[0]);
    EXPECT_EQ(first.title, "Discover OPC UA servers");
    EXPECT_EQ(first.body, "Demo protocol: the real one comes with crates/opc-ui");
    EXPECT_EQ(first.icon, icons::info);
    EXPECT_EQ(first.kind, Tone::None);
    const auto& second = std::get<request::ShowToast>(f.requests[1]);
    EXPECT_EQ(second.title, "connect:wtp");
    EXPECT_EQ(second.body, "Demo protocol: the real one comes with crates/opc-ui");

    std::vector<PluginRequest> requests;
    demo::not_in_build(ProtocolKind::OpcUa, requests, "Export our certificate");
    EXPECT_EQ(std::get<request::ShowToast>(requests[0]).body, "Demo protocol: the real one comes with crates/opc-ui");
}

TEST(DemoProtocol, OpensTheDefaultViewOfALiveConnectionAndTheServerOtherwise) {
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    EXPECT_EQ(opcua.default_item("wtp"), key("items", "wtp", "1"));
    EXPECT_EQ(opcua.default_item("gw2"), key("server", "gw2"));
    EXPECT_EQ(opcua.default_item("nobody"), std::nullopt);

    EXPECT_TRUE(opcua.is_connected("wtp"));
    EXPECT_FALSE(opcua.is_connected("gw2"));
    EXPECT_FALSE(opcua.is_connected("nobody"));
}

TEST(DemoProtocol, KeepsANotationItIsGivenAndOpensItsDialog) {
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    auto choice = opcua.notation_options();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->title, "NodeId notation");
    EXPECT_EQ(choice->current, "ns");
    EXPECT_EQ(choice->options.size(), 3u);
    opcua.set_notation("not-a-notation");
    EXPECT_EQ(opcua.notation_options()->current, "not-a-notation");

    CtxFixture f;
    opcua.open_connection(f.ctx, "lab");
    EXPECT_EQ(opcua.dialog(), (demo::DemoDialog{"Lab PLC", "", "lab"}));
    opcua.open_in_site(f.ctx, "cold");
    EXPECT_EQ(opcua.dialog(), demo::DemoDialog{});
    opcua.open_connection(f.ctx, "nobody");
    EXPECT_EQ(opcua.dialog(), demo::DemoDialog{});
}

TEST(DemoProtocol, AsksForNoRepaintWhileNothingItShowsChanges) {
    tessel_ui::testing::Harness harness;
    tessel_ui::Context& toolkit = harness.ctx();
    tessel_ui::RepaintScheduler& scheduler = harness.scheduler();
    scheduler.frame_started(std::chrono::steady_clock::now());  // nothing pending from the harness itself
    CtxFixture f;
    f.ctx.now_ms = 1'700'000'000'250;
    DemoProtocol demo(ProtocolKind::OpcUa, 0);
    const auto connections = demo.connections();
    ASSERT_TRUE(std::any_of(connections.begin(), connections.end(), [](const ConnectionSummary& c) {
        return c.state == LinkState::Connected || c.state == LinkState::Serving;
    })) << "the fixture has a live connection";
    demo.tick(f.ctx, toolkit);
    EXPECT_EQ(demo.now_ms(), 1'700'000'000'250);
    EXPECT_FALSE(scheduler.sleep_budget(std::chrono::steady_clock::now()))
        << "its rows are canned: a quiet window draws no frames for it";
}

TEST(DemoProtocol, OffersTheKindsDecodersSamplesAndDocuments) {
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    EXPECT_EQ(opcua.decoders(), (std::vector<DecoderInfo>{{"ua", "OPC UA TCP"}}));
    EXPECT_EQ(opcua.decoder_samples().size(), 5u);

    auto ua = demo::samples_for_kind(demo::fixture::decoder_samples(), ProtocolKind::OpcUa);
    ASSERT_EQ(ua.size(), 3u);
    ASSERT_EQ(ua[0].bytes.size(), 133u);  // its MessageSize field says 0x85
    EXPECT_EQ(ua[2].bytes, std::vector<std::uint8_t>(ua[0].bytes.begin(), ua[0].bytes.begin() + 70));

    auto documents = opcua.project_documents();
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(documents[0].subject, "Watch list");
    EXPECT_EQ(documents[0].detail, "intake-overview.uawatch.yaml");
    EXPECT_EQ(documents[0].note, "12");
    const auto& open = std::get<halvex::OpenTab>(documents[0].target).key;
    EXPECT_EQ(open.kind, "watch");
    EXPECT_EQ(open.item, "intake-overview.uawatch.yaml");
    EXPECT_EQ(open.protocol, ProtocolKind::OpcUa);
    EXPECT_EQ(documents[1].connection_id, "lab");
}

TEST(DemoProtocol, RefusesWhatNeedsTheRealPlugIn) {
    DemoProtocol opcua(ProtocolKind::OpcUa, 0);
    CtxFixture f;
    project::ProjectTag tag;
    tag.connection = "wtp";
    EXPECT_EQ(opcua.read_tag(tag).error(), "Demo protocol: the real one comes with crates/opc-ui");
    EXPECT_EQ(opcua.write_tag(f.ctx, tag, halvex::TagValue{true}).error(), "this protocol cannot write a tag");
    EXPECT_EQ(opcua.move_connection(f.ctx, "wtp", "pkg").error(), "this protocol cannot move its connections");
    auto discover = opcua.discover_action();
    ASSERT_TRUE(discover);
    EXPECT_EQ(discover->section, "Discover");
    EXPECT_EQ(discover->title, "Discover OPC UA servers");
    EXPECT_EQ(std::get<nav::Command>(discover->command).command, "discover");
}

}  // namespace
