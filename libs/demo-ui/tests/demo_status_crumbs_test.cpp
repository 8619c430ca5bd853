#include "demo_test_connections.hpp"

#include <halvex/demo/demo_protocol.hpp>
#include <halvex/demo/views/crumbs.hpp>
#include <halvex/demo/views/status_bar.hpp>
#include <halvex/demo/views/tab_page.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

namespace {

using namespace halvex;
using demo_test::connection;
namespace icons = tessel_ui::icons;

StatusSegment segment(std::string text, StatusPlace place, Glyph icon = {}) {
    StatusSegment s;
    s.text = std::move(text);
    s.icon = icon;
    s.place = place;
    return s;
}

demo::fixture::DemoConnection with_bar() {
    auto c = connection("bench", LinkState::Connected);
    c.status = "RTU \u00b7 57600 8N1";
    auto polling = segment("Polling \u00b7 1 s", StatusPlace::Right);  // the view, not the fixture, places it
    polling.command = "pause";
    polling.tone = Tone::Lit;
    c.status_segments = {polling, segment("Bus 14% busy", StatusPlace::Left, icons::activity)};
    auto port = segment("/dev/ttyUSB0", StatusPlace::Left);
    port.min_width = 960;
    port.mono = true;
    c.endpoints = {port, segment("FTDI FT232R \u00b7 0403:6001", StatusPlace::Left)};
    return c;
}

TEST(DemoStatusBar, PlacesTheStatusFiguresEndpointsAndGuardOfEachKind) {
    const auto c = with_bar();
    struct Case {
        ProtocolKind kind;
        std::string_view guard;
    };
    for (const auto& k : {Case{ProtocolKind::Modbus, "writes ask for the register name"},
                          Case{ProtocolKind::OpcUa, "writes and calls ask for the node name"},
                          Case{ProtocolKind::Mqtt, "publishes ask for the topic"}}) {
        const auto bar = demo::status_bar(k.kind, &c);
        ASSERT_EQ(bar.size(), 6u);
        EXPECT_EQ(bar[0], segment("RTU \u00b7 57600 8N1", StatusPlace::Text));
        auto polling = c.status_segments[0];
        polling.place = StatusPlace::Left;
        EXPECT_EQ(bar[1], polling) << "command and tone kept, place set";
        EXPECT_EQ(bar[2], c.status_segments[1]);
        auto port = c.endpoints[0];
        port.place = StatusPlace::Right;
        EXPECT_EQ(bar[3], port) << "width and monospace kept";
        EXPECT_EQ(bar[4].place, StatusPlace::Right);
        EXPECT_EQ(bar[5], segment(std::string(k.guard), StatusPlace::LiveLabel));
    }
    EXPECT_TRUE(demo::status_bar(ProtocolKind::Modbus, nullptr).empty());
}

TEST(DemoStatusBar, TheDemoLooksTheTabsConnectionUp) {
    demo::DemoProtocol demo(ProtocolKind::OpcUa, 0);
    const auto tab = TabKey::with_target("server", "wtp");
    ConnectionSummary active;
    active.id = "hist";
    EXPECT_EQ(demo.status_bar(&active, tab).back().text, "writes and calls ask for the node name");
    active.id = "nobody";
    EXPECT_TRUE(demo.status_bar(&active, tab).empty()) << "the active connection decides, not the tab";
    EXPECT_FALSE(demo.status_bar(nullptr, tab).empty());
    EXPECT_TRUE(demo.status_bar(nullptr, TabKey::make("watch")).empty());
}

TabKey tab(std::string kind, std::optional<std::string> target, std::optional<std::string> item = {}) {
    auto k = TabKey::make(std::move(kind));
    k.target = std::move(target);
    k.item = std::move(item);
    return k;
}

struct CrumbCase {
    const char* name;
    TabKey tab;
    std::optional<TabTitle> title;
    bool with_connection;
    std::vector<Crumb> expected;
};

TEST(DemoCrumbs, FollowTheConnectionsEntriesAndTheTabsTitle) {
    auto c = connection("bench", LinkState::Connected);
    c.palette = {{"ttyUSB0", icons::activity, 1}, {"Simulator", icons::flask_conical, 0}};
    const TabTitle device{icons::cpu, "unit 10 \u00b7 Cold room 1 controller"};
    const TabTitle traffic{icons::arrow_left_right, "Traffic"};
    const Crumb port{"ttyUSB0", icons::activity, true, true};
    const Crumb sim{"Simulator", icons::flask_conical, true, false};
    const std::vector<CrumbCase> cases{
        {"device_names_its_unit", tab("device", "bench", "10"), device, true,
         {port, sim, {"unit 10", icons::cpu, false, true}}},
        {"other_tab_takes_its_title", tab("traffic", "bench"), traffic, true,
         {port, sim, {"Traffic", icons::arrow_left_right, false, false}}},
        {"device_without_unit_takes_its_title", tab("device", "bench"), traffic, true,
         {port, sim, {"Traffic", icons::arrow_left_right, false, false}}},
        {"server_page_is_the_connection", tab("server", "bench"), traffic, true, {port, {"Simulator", icons::flask_conical, false, false}}},
        {"bus_page_is_the_connection", tab("bus", "bench"), traffic, true, {port, {"Simulator", icons::flask_conical, false, false}}},
        {"bus_with_a_part_adds_its_title", tab("bus", "bench", "x"), traffic, true,
         {port, sim, {"Traffic", icons::arrow_left_right, false, false}}},
        {"no_title_only_entries", tab("scan", "bench"), std::nullopt, true, {port, {"Simulator", icons::flask_conical, false, false}}},
        {"no_connection_title_is_machine_text", tab("watch", std::nullopt, "a.uawatch.yaml"),
         TabTitle{icons::file_json, "a.uawatch.yaml"}, false, {{"a.uawatch.yaml", icons::file_json, false, true}}},
        {"nothing_known_is_empty", tab("watch", std::nullopt), std::nullopt, false, {}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(demo::breadcrumbs(k.tab, k.title, k.with_connection ? &c : nullptr), k.expected) << k.name;
}

TEST(DemoTabPage, NamesTheViewItsConnectionAndTheRealPlugin) {
    const auto c = connection("wtp", LinkState::Connected);
    struct Case {
        const char* name;
        ProtocolKind kind;
        std::optional<TabTitle> title;
        bool with_connection;
        Glyph icon;
        std::string title_text;
        std::string text;
    };
    const std::vector<Case> cases{
        {"titled_with_connection", ProtocolKind::OpcUa, TabTitle{icons::server, "Server"}, true, icons::server,
         "Server \u00b7 Name of wtp", "Demo protocol: this OPC UA view comes with crates/opc-ui."},
        {"untitled_takes_the_kind", ProtocolKind::Modbus, std::nullopt, true, icons::circle,
         "traffic \u00b7 Name of wtp", "Demo protocol: this Modbus view comes with crates/mb-ui."},
        {"no_connection_is_workspace", ProtocolKind::Mqtt, TabTitle{icons::rss, "Topics"}, false, icons::rss, "Workspace",
         "Demo protocol: this MQTT view comes with crates/mqtt-ui."},
    };
    for (const auto& k : cases) {
        const auto page = demo::tab_page(k.kind, tab("traffic", "wtp"), k.title, k.with_connection ? &c : nullptr);
        EXPECT_EQ(page.icon, k.icon) << k.name;
        EXPECT_EQ(page.title, k.title_text) << k.name;
        EXPECT_EQ(page.text, k.text) << k.name;
    }
}

}  // namespace
