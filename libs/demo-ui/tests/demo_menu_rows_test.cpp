/*
 * Checks the menu, explorer rows and badges of demo connections, first as plain data and then as
 * drawn frames that are clicked. The data tests call connection_menu_items or badge_parts and
 * compare what comes back. The frame tests draw into a Harness, find an item by its label, click
 * it, and then read either the requests gathered in the CtxFixture or the state kept by the demo
 * itself. A menu has to be drawn before something can be chosen from it, and drawn again to show
 * the effect of a choice.
 */
#include "demo_test_connections.hpp"

#include <halvex_testing/mock_protocol.hpp>

#include <halvex/demo/demo_protocol.hpp>
#include <halvex/demo/views/connection_menu.hpp>
#include <halvex/demo/views/explorer_rows.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/popup.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvex;
using demo_test::connection;
using halvex_test::CtxFixture;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
namespace icons = tessel_ui::icons;
namespace tree = tessel_ui::chrome::tree;

// Flattens a menu to strings and marks an item that has a separator above it with "| ", so that
// one comparison covers labels, order and separators.
std::vector<std::string> labels(const std::vector<demo::MenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back((item.separator_before ? "| " : "") + item.label);
    return out;
}

// One menu to build. The recorded flag decides whether the id of the connection is passed as the
// one being recorded, which turns "Record this connection" into "Stop recording".
struct MenuCase {
    const char* name;
    ProtocolKind kind;
    demo::fixture::DemoConnection connection;
    bool recorded;
    std::vector<std::string> expected;
};

TEST(DemoConnectionMenu, OffersTheViewsOfTheKindWhileUpAndTheWayBackWhileDown) {
    // Views, recording and browsing are offered only while the state is Connected or Serving, and
    // no Modbus case offers Browse. Edit, one item for the link and Delete remain in each state.
    // The link item reads Disconnect while up; while down it is Connect, Retry or the certificate
    // review, depending on the case. Labels contain the single ellipsis character, so three dots
    // would not match.
    const std::vector<MenuCase> cases{
        {"modbus_bus", ProtocolKind::Modbus, connection("bench", LinkState::Connected), false,
         {"Bus", "Traffic", "Scan unit IDs", "Record this connection", "| Edit connection\u2026", "Disconnect",
          "| Delete connection"}},
        {"modbus_irr_lists_devices", ProtocolKind::Modbus, connection("irr", LinkState::Connected), true,
         {"Devices", "Traffic", "Scan unit IDs", "Stop recording", "| Edit connection\u2026", "Disconnect",
          "| Delete connection"}},
        {"modbus_simulator", ProtocolKind::Modbus, connection("mbsim", LinkState::Serving), false,
         {"Simulator", "Record this connection", "| Edit connection\u2026", "Disconnect", "| Delete connection"}},
        {"modbus_refused_retries", ProtocolKind::Modbus, connection("pump", LinkState::FailedOther), false,
         {"| Edit connection\u2026", "Retry", "| Delete connection"}},
        {"opcua_live_browses", ProtocolKind::OpcUa, connection("wtp", LinkState::Connected), false,
         {"Address space", "Server", "Trace", "Record this connection", "Browse", "| Edit connection\u2026",
          "Disconnect", "| Delete connection"}},
        {"opcua_untrusted_reviews", ProtocolKind::OpcUa, connection("gw2", LinkState::Failed), false,
         {"| Edit connection\u2026", "Review certificate\u2026", "| Delete connection"}},
        {"opcua_down_connects", ProtocolKind::OpcUa, connection("lab", LinkState::NotConnected), false,
         {"| Edit connection\u2026", "Connect", "| Delete connection"}},
        {"mqtt_broker_has_sparkplug", ProtocolKind::Mqtt, connection("broker", LinkState::Connected), false,
         {"Session", "Topics", "Sparkplug", "Packets", "Subscriptions", "Record this connection", "Browse",
          "| Edit connection\u2026", "Disconnect", "| Delete connection"}},
        {"mqtt_telemetry_has_none", ProtocolKind::Mqtt, connection("tele", LinkState::Connected), false,
         {"Session", "Topics", "Packets", "Subscriptions", "Record this connection", "Browse",
          "| Edit connection\u2026", "Disconnect", "| Delete connection"}},
    };
    for (const auto& k : cases) {
        // A named string, because the menu function takes a pointer to the recorded id and the
        // string has to be alive during the call. A null pointer stands for no recording.
        const std::string recording = k.connection.id;
        const auto items = demo::connection_menu_items(k.connection, k.kind, k.recorded ? &recording : nullptr);
        EXPECT_EQ(labels(items), k.expected) << k.name;
        EXPECT_TRUE(items.back().destructive) << k.name;
        // std::get throws if the last item holds another kind of choice, so this also checks that
        // Delete runs a command and does not change the state directly.
        EXPECT_EQ(std::get<demo::menu::Run>(items.back().choice).command, "delete:" + k.connection.id) << k.name;
    }
}

TEST(DemoConnectionMenu, ChoicesCarryTheirTabCommandAndNextState) {
    const auto items = demo::connection_menu_items(connection("uasim", LinkState::Serving), ProtocolKind::OpcUa, nullptr);
    // The indexes follow the live OPC UA order in the table above: address space 0, server 1,
    // trace 2, recording 3, browse 4. Inserting an item earlier in the menu shifts them.
    EXPECT_EQ(std::get<halvex::OpenTab>(items[1].choice).key, TabKey::with_target("server", "uasim"));
    EXPECT_EQ(std::get<request::ToggleRecording>(items[3].choice).connection, "uasim");
    EXPECT_EQ(std::get<request::BrowseConnection>(items[4].choice).connection, "uasim");
    // While down the menu is Edit, the link item, Delete, so index 1 is the way back. The state is
    // returned by value, as the items are gone when the lambda ends.
    auto connect_of = [](std::string id) {
        const auto down = demo::connection_menu_items(connection(id, LinkState::NotConnected), ProtocolKind::Mqtt, nullptr);
        return std::get<demo::menu::SetState>(down[1].choice).state;
    };
    EXPECT_EQ(connect_of("mqsim"), LinkState::Serving) << "a simulator comes back serving";
    EXPECT_EQ(connect_of("broker"), LinkState::Connected);
    EXPECT_EQ(connect_of("sim-broker"), LinkState::Connected) << "only a name that ends with sim";
    // After a failure the same position holds a command to run instead of a state to set, so the
    // two cases need different alternatives of the choice.
    const auto retry = demo::connection_menu_items(connection("pal", LinkState::FailedOther), ProtocolKind::OpcUa, nullptr);
    EXPECT_EQ(std::get<demo::menu::Run>(retry[1].choice).command, "retry:pal");
}

// Draws the menu of one connection at a time and clicks in it. The drawing function is kept in a
// member because a click needs it again to run further frames.
class DemoMenuFrames : public ::testing::Test {
protected:
    void menu(std::string id) {
        // The id is captured by value: the lambda is stored in body and called again after this
        // method has returned, when the parameter no longer exists.
        body = [this, id](Ui& ui) { demo.connection_menu(f.ctx, id, ui); };
        h.frame(body);
    }
    void choose(std::string_view label) {
        // A fatal failure leaves only this helper, so a missing item is reported and nothing is
        // clicked, but the calling test carries on with its next line.
        ASSERT_TRUE(h.item(label)) << label;
        h.click(h.rect(label).centre(), body);
    }
    // Looks the connection up anew on each call, so a test that calls it after a click sees the
    // state the click left behind.
    const demo::fixture::DemoConnection& shown(std::string_view id) {
        for (const auto& c : demo.demo_connections())
            if (c.id == id) return c;
        throw std::runtime_error("no such connection");
    }
    Harness h{tessel_ui::testing::HarnessOptions{{300, 500}}};
    CtxFixture f;
    // An OPC UA demo, so the tests can use only ids of that kind, such as "lab", "uasim" and
    // "wtp".
    demo::DemoProtocol demo{ProtocolKind::OpcUa, 0};
    std::function<void(Ui&)> body;
};

TEST_F(DemoMenuFrames, DisconnectAndConnectChangeTheStateTheOtherViewsRead) {
    // The demo starts with this connection up; otherwise Disconnect would not be in the menu.
    menu("lab");
    choose("Disconnect");
    EXPECT_EQ(shown("lab").state, LinkState::NotConnected);
    EXPECT_FALSE(demo.is_connected("lab"));
    EXPECT_EQ(demo.connection_notices("lab").front().text, "Not connected");
    menu("lab");
    EXPECT_FALSE(h.item("Address space")) << "no views while down";
    choose("Connect");
    EXPECT_EQ(shown("lab").state, LinkState::Connected);
    menu("uasim");
    choose("Disconnect");
    menu("uasim");
    choose("Connect");
    // A simulator returns to Serving, whereas "lab" above returned to Connected.
    EXPECT_EQ(shown("uasim").state, LinkState::Serving);
    EXPECT_TRUE(f.requests.empty()) << "connecting is the demo's own business";
}

TEST_F(DemoMenuFrames, ItemsPushTheirRequestsOrOpenTheDialog) {
    menu("wtp");
    choose("Trace");
    // Requests accumulate over the whole test, so each step expects one more and reads the newest.
    // The size is asserted first because the next line indexes the vector.
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(std::get<halvex::OpenTab>(f.requests[0]).key, TabKey::with_target("trace", "wtp"));
    menu("wtp");
    choose("Browse");
    ASSERT_EQ(f.requests.size(), 2u);
    EXPECT_EQ(std::get<request::BrowseConnection>(f.requests[1]).connection, "wtp");
    menu("wtp");
    choose("Edit connection\u2026");
    ASSERT_TRUE(demo.dialog());
    EXPECT_EQ(demo.dialog()->editing, "wtp");
    EXPECT_EQ(demo.dialog()->name, "Treatment SCADA");
    // Still two: editing opens the dialog held by the demo and pushes no request.
    EXPECT_EQ(f.requests.size(), 2u);
}

TEST_F(DemoMenuFrames, AnUnknownIdDrawsNoMenu) {
    menu("nobody");
    // Edit and Delete are in the menu whatever the state, so the absence of both means that no
    // menu was drawn, not just one for a connection that is down.
    EXPECT_FALSE(h.item("Edit connection\u2026"));
    EXPECT_FALSE(h.item("Delete connection"));
}

TEST(DemoBadges, KeepTheirKindTextsAndStatusColours) {
    using demo::fixture::RowBadge;
    const auto& dark = tessel_ui::theme::DARK;
    // The first number selects the kind of part. For kind 5 the second number selects the colour
    // of the glyph: 1 green, 2 amber, 3 red, and the unlisted 7 falls back to grey.
    const std::vector<RowBadge> badges{
        {0, 0, "serving", {}},       {1, 0, "30 ms", {}},         {2, 0, icons::x_circle, "no reply"},
        {3, 0, icons::alert_triangle, "alarm"}, {4, 0, "2 unacked", {}}, {5, 1, icons::alert_triangle, {}},
        {5, 2, icons::alert_triangle, {}}, {5, 3, icons::equal_not, {}}, {5, 7, icons::skull, {}},
    };
    const auto parts = demo::badge_parts(badges, dark);
    ASSERT_EQ(parts.size(), badges.size());
    EXPECT_EQ(parts[0].kind, tree::PartKind::Muted);
    EXPECT_EQ(parts[0].text, "serving");
    EXPECT_EQ(parts[1].kind, tree::PartKind::MutedMono);
    EXPECT_EQ(parts[2].kind, tree::PartKind::BadGlyph);
    EXPECT_EQ(parts[2].text, icons::x_circle);
    EXPECT_EQ(parts[2].extra, "no reply");
    EXPECT_EQ(parts[3].kind, tree::PartKind::WarnGlyph);
    EXPECT_EQ(parts[3].extra, "alarm");
    EXPECT_EQ(parts[4].kind, tree::PartKind::WarnText);
    EXPECT_EQ(parts[4].extra, "2 unacked") << "the warning text part draws its extra text";
    for (std::size_t i = 5; i < parts.size(); ++i) EXPECT_EQ(parts[i].kind, tree::PartKind::Glyph) << i;
    EXPECT_EQ(parts[5].colour, tessel_ui::Colour::rgb(0x5FB865));
    EXPECT_EQ(parts[6].colour, tessel_ui::Colour::rgb(0xE2B45C));
    EXPECT_EQ(parts[7].colour, tessel_ui::Colour::rgb(0xE5675F));
    EXPECT_EQ(parts[8].colour, tessel_ui::Colour::rgb(0x959AA2));
    // Skipping the first five badges leaves the four glyphs, so light[0] belongs to the same badge
    // as parts[5]. The colour depends on the theme as well: status 1 is 5FB865 on dark and 3F8F46
    // on light.
    const auto light = demo::badge_parts(std::span(badges).subspan(5), tessel_ui::theme::LIGHT);
    EXPECT_EQ(light[0].colour, tessel_ui::Colour::rgb(0x3F8F46));
    EXPECT_EQ(light[1].colour, tessel_ui::Colour::rgb(0xA36B00));
    EXPECT_EQ(light[2].colour, tessel_ui::Colour::rgb(0xC9372C));
    EXPECT_EQ(light[3].colour, tessel_ui::Colour::rgb(0x6B6F7C));
}

TEST(DemoExplorerRows, ShowTheRowsWithTheirChipSelectionAndOpenOnClick) {
    Harness h{tessel_ui::testing::HarnessOptions{{300, 400}}};
    CtxFixture f;
    auto c = connection("bench", LinkState::Connected);
    demo::fixture::ExplorerRow bus;
    bus.key = "bus";
    bus.icon = icons::activity;
    bus.label = "Bus";
    bus.badges = {{1, 0, "ttyUSB0", {}}};
    // Starts as a copy of the bus row, so every field that should differ has to be assigned again
    // below, including the badges.
    demo::fixture::ExplorerRow unit = bus;
    unit.key = "device";
    unit.icon = icons::cpu;
    unit.label = "EEV controller";
    unit.target = "41";
    unit.item = "41";
    unit.badges = {{2, 0, icons::x_circle, "no reply"}};
    // Replacing the rows makes the test independent of those the demo data gives this connection.
    c.rows = {bus, unit};
    const TabKey active = [] {
        auto k = TabKey::with_target("device", "bench");
        k.item = "41";
        return k;
    }();
    // The context stores only a pointer, so the key must outlive all frames drawn below. It names
    // the tab of the device row: the connection as target, the unit as item.
    f.ctx.active_tab = &active;
    auto rows = [&](Ui& ui) { demo::show_explorer_rows(ui, f.ctx, c); };
    h.frame(rows);
    ASSERT_TRUE(h.item("Bus"));
    ASSERT_TRUE(h.item("EEV controller"));
    const auto row = h.rect("EEV controller");
    // The band spans the full width of 300 at the height of the label, so it takes in the chip and
    // the badge as well as the label.
    const std::string painted = h.text_in(tessel_ui::Rect({0, row.min.y}, {300, row.max.y}));
    EXPECT_NE(painted.find("41"), std::string::npos) << painted;
    // The collected text has no spaces, so the badge "no reply" is searched for as "noreply".
    EXPECT_NE(painted.find("noreply"), std::string::npos) << "the badge text at the row's end: " << painted;
    EXPECT_NE(h.text_in(tessel_ui::Rect({0, h.rect("Bus").min.y}, {300, h.rect("Bus").max.y})).find("ttyUSB0"),
              std::string::npos);
    h.click(h.rect("Bus").centre(), rows);
    ASSERT_EQ(f.requests.size(), 1u);
    // A row without an item opens a tab whose kind is the key of the row and whose target is the
    // connection.
    EXPECT_EQ(std::get<halvex::OpenTab>(f.requests[0]).key, TabKey::with_target("bus", "bench"));
}

TEST(DemoExplorerRows, AFilterStillShowsEveryRow) {
    Harness h{tessel_ui::testing::HarnessOptions{{300, 400}}};
    CtxFixture f;
    demo::DemoProtocol demo(ProtocolKind::OpcUa, 0);
    // The filter text matches neither label below, so both rows would be gone if it were applied.
    h.frame([&](Ui& ui) { demo.explorer_rows_filtered(f.ctx, "wtp", "matches nothing at all", ui); });
    EXPECT_TRUE(h.item("Address space"));
    EXPECT_TRUE(h.item("History"));
}

}  // namespace
