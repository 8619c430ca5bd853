// The device page's notices against hand-built engine states: the failed link with its age, the
// connection that is not connected, the unit that does not answer with its back-off and clock,
// the alarm summary and its cache, the notices' bands and buttons in a harness frame, and a refused
// connect's headline on the device and Bus pages of the running engine.
#include <mb_ui/device/device_page.hpp>
#include <mb_ui/device/notice_band.hpp>
#include <mb_ui/device/notices.hpp>
#include "engine_wakes.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <mb_core/examples.hpp>

#include <halvex_testing/mock_protocol.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::conn::ConnState;
using mb_engine::model::Reading;
using mb_engine::model::UnitModel;
using mb_engine::model::UnitStatus;
using mb_ui::device::DeviceNotice;
using mb_ui::device::NoticeButton;
using mb_ui::device::NoticeClocks;
using mb_ui::device::NoticeTone;

// Checks the device page's notices from the bare rule up to the running plug-in. Hand-built
// profiles, link states and units go into link_notice, unit_summary and map_load_notice, and the
// returned tone, title, body and buttons are compared. Harness frames then check the band's layout
// and the engine commands its buttons queue, and the last test lets a real connect fail. Engine
// times are microseconds, of which s is one second, while the local time in NoticeClocks is in
// seconds.
constexpr std::uint64_t s = 1'000'000;

// The texts below quote these fields: the name, the endpoint and the 1000 ms timeout.
mb_engine::ConnectionProfile tcp_profile() {
    mb_engine::ConnectionProfile p;
    p.id = "plc";
    p.name = "Line PLC";
    p.timeout_ms = 1000;
    mb_engine::TcpTransport tcp;
    tcp.host = "192.168.1.10";
    tcp.port = 502;
    p.transport.value = tcp;
    return p;
}

TEST(DeviceNotices, AFailedLinkNamesTheEndpointAndTheAgeOfTheLastTry) {
    const auto profile = tcp_profile();
    // The try failed at 100 s and the clock stands at 175 s. The 75 s between them are cut down to
    // whole minutes, giving 1 min.
    const ConnState failed{ConnState::Failed{"connection refused", std::nullopt, 100 * s}};
    const auto n = mb_ui::device::link_notice(profile, failed, UnitModel{}, NoticeClocks{175 * s, 0});
    ASSERT_TRUE(n);
    EXPECT_EQ(n->tone, NoticeTone::Danger);
    EXPECT_EQ(n->title, "Connection refused 192.168.1.10:502.");
    EXPECT_EQ(n->body, "Last try 1 min ago; nothing is polled until it connects.");
    EXPECT_EQ(n->buttons, (std::vector<NoticeButton>{NoticeButton::EditConnection, NoticeButton::Retry}));

    // The second field is an optional hint, which is added to the end of the body. The failure
    // lies 400 s ahead of the clock used below.
    const ConnState later{ConnState::Failed{"timed out", "Is the gateway powered?", 500 * s}};
    const auto n2 = mb_ui::device::link_notice(profile, later, UnitModel{}, NoticeClocks{100 * s, 0});
    EXPECT_EQ(n2->body, "Last try 0 s ago; nothing is polled until it connects. Is the gateway powered?")
        << "a try after the engine's clock counts as 0 s ago";
}

TEST(DeviceNotices, NotConnectedExceptTheBenchSimulatorAndTheSilentUnit) {
    auto profile = tcp_profile();
    const ConnState idle{ConnState::Disconnected{}};
    const auto n = mb_ui::device::link_notice(profile, idle, UnitModel{}, NoticeClocks{});
    ASSERT_TRUE(n);
    EXPECT_EQ(n->tone, NoticeTone::Warning);
    EXPECT_EQ(n->title, "Not connected.");
    EXPECT_EQ(n->body, "Line PLC is not connected: nothing is polled, and the values below are the last read, if any.");
    EXPECT_EQ(n->buttons, std::vector<NoticeButton>{NoticeButton::Connect});

    // Being disconnected gives no notice for this transport, so the check goes on to the unit's
    // own status.
    profile.transport.value = mb_engine::SimulatorTransport{};
    UnitModel unit;
    unit.unit = 10;
    EXPECT_FALSE(mb_ui::device::link_notice(profile, idle, unit, NoticeClocks{})) << "the simulator is never 'not connected'";
    // The next try is due at 12.2 s and the clock is at 10 s. The 2.2 s left are rounded up to 3
    // s. The unit has no readings at all, hence "none yet".
    unit.status = {UnitStatus::NotAnswering{3, 12'200'000}};
    const auto silent = mb_ui::device::link_notice(profile, idle, unit, NoticeClocks{10 * s, 3600});
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->title, "Unit 10 is not answering.");
    EXPECT_EQ(silent->body, "3 timeouts of 1000 ms in a row; polling backs off and tries again in 3 s. Values below are the "
                            "last good read, none yet.");
    EXPECT_EQ(silent->buttons, (std::vector<NoticeButton>{NoticeButton::Bus, NoticeButton::TryNow}));

    // The clock of the newest reading: local now (01:00:00) less its age (65 s); a past retry waits 0 s.
    unit.readings = {Reading{{1}, 2 * s}, std::nullopt, Reading{{1}, 5 * s}};
    // The newest reading is the third one, at 5 s; the empty one between is passed over. At 70 s
    // it is 65 s old, and 3600 - 65 = 3535 s is 00:58:55.
    unit.status = {UnitStatus::NotAnswering{7, 1 * s}};
    const auto clocked = mb_ui::device::link_notice(tcp_profile(), ConnState{ConnState::Connected{}}, unit, NoticeClocks{70 * s, 3600});
    ASSERT_TRUE(clocked);
    EXPECT_EQ(clocked->body, "7 timeouts of 1000 ms in a row; polling backs off and tries again in 0 s. Values below are the "
                             "last good read, 00:58:55.");
    // The reading is 10 s old and the local time is 5 s past midnight, so the result of -5 s wraps
    // to the end of the day.
    EXPECT_EQ(mb_ui::device::reading_clock(10 * s, NoticeClocks{20 * s, 5}), "23:59:55") << "taken modulo one day";
    // With the link up and the unit answering there is nothing to report, although the readings
    // are old.
    unit.status = {UnitStatus::Answering{}};
    EXPECT_FALSE(mb_ui::device::link_notice(tcp_profile(), ConnState{ConnState::Connected{}}, unit, NoticeClocks{}));
}

// The cold-room map with the words of its named registers.
struct ColdRoom {
    mb_core::Map map = mb_core::examples::cold_room_map();
    UnitModel unit;
    // Both vectors get one slot per register, so an index found by name fits the map, the readings
    // and the histories alike.
    ColdRoom() {
        unit.readings.resize(map.registers.size());
        unit.histories.resize(map.registers.size());
    }
    // The name has to be one of the map's registers, as the position returned is used directly as
    // an index.
    std::size_t index(std::string_view name) const {
        const auto it = std::find_if(map.registers.begin(), map.registers.end(), [&](const auto& r) { return r.name == name; });
        EXPECT_NE(it, map.registers.end()) << name;
        return std::size_t(it - map.registers.begin());
    }
    void set(std::string_view name, std::uint16_t word) { unit.readings[index(name)] = Reading{{word}, 1}; }
    // Values are added to what the history already holds. A test that wants a fresh one clears it
    // first.
    void history(std::string_view name, std::initializer_list<float> values) {
        auto& h = unit.histories[index(name)];
        h.charted = true;
        for (const float v : values) h.push(v);
    }
};

TEST(DeviceNotices, TheUnitSummaryReportsTheAlarmTheRoomAndItsTrend) {
    ColdRoom room;
    // Code 0 means no alarm, and a room temperature alone is not worth a summary.
    room.set("alarm_code", 0);
    room.set("temp_room", 42);
    EXPECT_FALSE(mb_ui::device::unit_summary(room.map, room.unit)) << "no alarm code and no alarm bit: nothing";

    const auto& code = room.map.registers[room.index("alarm_code")];
    ASSERT_FALSE(code.enum_labels.empty());
    // The code and its label are taken from the example map, so the test holds whichever codes the
    // map lists.
    const auto [value, label] = *code.enum_labels.rbegin();
    room.set("alarm_code", std::uint16_t(value));
    // Eleven values are one more than the ten that still show no trend, and the last lies well
    // above the ones before it. The 4.2 in the text comes from the reading, word 42, not from this
    // history.
    room.history("temp_room", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4.2f});
    const auto summary = mb_ui::device::unit_summary(room.map, room.unit);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->tone, NoticeTone::Warning);
    EXPECT_EQ(summary->title, fmt::format("alarm_code {}: {}.", value, label));
    EXPECT_EQ(summary->body, fmt::format("Room at 4.2 {} and rising.", room.map.registers[room.index("temp_room")].unit));

    // Bits "door_open" and "alarm" set; a history of exactly 10 values shows no trend.
    const auto& status = room.map.registers[room.index("status")];
    // A name's position in the register's bit list is its bit number, both in the word set below
    // and in the text.
    const auto bit = [&](std::string_view n) { return std::size_t(std::find(status.bits.begin(), status.bits.end(), n) - status.bits.begin()); };
    room.set("status", std::uint16_t(1u << bit("door_open") | 1u << bit("alarm")));
    // With the code back at 0 the alarm bit alone has to bring up the summary, which is why its
    // title is empty.
    room.set("alarm_code", 0);
    room.unit.histories[room.index("temp_room")] = {};
    // The values drop from 9 to 1, so a trend would be shown if ten points were enough.
    room.history("temp_room", {9, 9, 9, 9, 9, 9, 9, 9, 9, 1});
    const auto bits = mb_ui::device::unit_summary(room.map, room.unit);
    ASSERT_TRUE(bits);
    EXPECT_EQ(bits->title, "");
    EXPECT_EQ(bits->body, fmt::format("Room at 4.2 {}; status bit {} door_open is set; status bit {} alarm is set.",
                                      room.map.registers[room.index("temp_room")].unit, bit("door_open"), bit("alarm")));

    // An alarm without a room register or a set bit: the body is a lone full stop.
    mb_core::Map bare;
    bare.registers = {code};
    UnitModel only;
    only.readings = {Reading{{std::uint16_t(value)}, 1}};
    EXPECT_EQ(mb_ui::device::unit_summary(bare, only)->body, ".");
    // A code without a label still raises the alarm and is named as unknown.
    only.readings = {Reading{{999}, 1}};
    EXPECT_EQ(mb_ui::device::unit_summary(bare, only)->title, "alarm_code 999: unknown.");

    // The cache keeps the summary of its revision until the revision moves.
    mb_ui::device::SummaryCache cache;
    EXPECT_TRUE(mb_ui::device::cached_summary(cache, 4, bare, only));
    // The alarm is gone from the unit, yet revision 4 still returns the stored summary. Revision 5
    // has it worked out again and finds nothing.
    only.readings = {Reading{{0}, 1}};
    EXPECT_TRUE(mb_ui::device::cached_summary(cache, 4, bare, only));
    EXPECT_FALSE(mb_ui::device::cached_summary(cache, 5, bare, only));
}

TEST(DeviceNotices, BandsPutButtonsBesideTheTextFrom480PointsAndUnderItBelow) {
    tessel_ui::testing::Harness harness;
    const DeviceNotice n{NoticeTone::Danger, "Unit 3 is not answering.", "Polling backs off.", {NoticeButton::Bus, NoticeButton::TryNow}};
    // Each call draws a new frame with the band in an area of the given width, then measures the
    // band in that frame.
    const auto height = [&](float width) {
        harness.frame([&](tessel_ui::Ui& ui) {
            ui.child(tessel_ui::Rect({0, 0}, {width, 400}), ui.make_id("area"), [&](tessel_ui::Ui& area) {
                (void)mb_ui::device::notice_band(area, n, "band");
            });
        });
        return harness.rect("band").height();
    };
    // The two calls run from left to right, so the narrow layout is the last one drawn. The button
    // position checked below belongs to it and depends on this order.
    const float wide = height(480), narrow = height(479);
    EXPECT_GT(narrow, wide + 20) << "below 480 points the buttons stand under the text";
    EXPECT_GT(harness.rect("Try now").min.y, harness.rect("band").min.y + 20);
}

TEST(DeviceNotices, TheMapLoadNoticeStandsAlone) {
    // Without a reason the body falls back to fixed words; a given reason takes their place
    // unchanged.
    const auto n = mb_ui::device::map_load_notice("pump.mbmap.json", std::nullopt);
    EXPECT_EQ(n.title, "pump.mbmap.json could not be loaded.");
    EXPECT_EQ(n.body, "not loaded");
    EXPECT_EQ(mb_ui::device::map_load_notice("x", "bad JSON").body, "bad JSON");
}

// A plug-in without an engine whose idle state holds a failed TCP connection with the cold room.
TEST(DeviceNotices, RetryAndTryNowQueueTheirEngineCommands) {
    // The folder is declared before the plug-in, so it is destroyed after it.
    hvx_test::TempDir dir;
    auto owned = mb_ui_test::offline_plugin(dir);
    mb_ui::plugin::ModbusPlugin& plugin = *owned;
    mb_engine::model::ConnectionModel c;
    c.profile = mb_ui_test::PluginProbe::store(plugin).connections.at(1);
    c.state = ConnState{ConnState::Failed{"connection refused", std::nullopt, 0}};
    auto cold = std::make_shared<const mb_core::Map>(mb_core::examples::cold_room_map());
    c.units.push_back(UnitModel::make("cold room", "cold-room-controller.mbmap.json", true, 10, 1000, cold));
    // The page reads this idle state. Unit 10 in it has to match view.unit below, or the page
    // would have no such unit to show.
    PluginProbe::idle_state(plugin).connections.push_back(std::move(c));
    mb_ui::plugin::DeviceViewState view;
    view.unit = 10;
    tessel_ui::testing::Harness harness;
    mb_ui::plugin::ViewCtx host = plugin.page_ctx();
    const auto draw = [&](tessel_ui::Ui& ui) { mb_ui::device::show_device(ui, host, view, mb_ui_test::PluginProbe::store(plugin).connections.at(1).id); };
    // A first frame has to be drawn before the click, since the button's place is read from what
    // the harness has already laid out.
    harness.frame(draw);
    ASSERT_TRUE(view.device) << "the page draws under the failed link instead of a page-wide banner";
    EXPECT_TRUE(harness.item("device-link-notice"));
    harness.click(harness.rect("Retry").centre(), draw);
    // A count of exactly one also shows that drawing the page queued nothing by itself.
    ASSERT_EQ(mb_ui_test::PluginProbe::engine(plugin).commands().size(), 1u);
    EXPECT_EQ(std::get<mb_engine::engine::Command::Start>(mb_ui_test::PluginProbe::engine(plugin).commands()[0].value).id, mb_ui_test::PluginProbe::store(plugin).connections.at(1).id);

    // A unit that stopped answering on an up link offers Try now.
    PluginProbe::commands(plugin).clear();
    auto& conn = PluginProbe::idle_state(plugin).connections.back();
    conn.state = ConnState{ConnState::Connected{}};
    conn.units[0].status = {UnitStatus::NotAnswering{2, 0}};
    // The link and unit states were changed behind the page, so another frame is needed before
    // "Try now" has a place to click.
    harness.frame(draw);
    harness.click(harness.rect("Try now").centre(), draw);
    ASSERT_EQ(mb_ui_test::PluginProbe::engine(plugin).commands().size(), 1u);
    EXPECT_EQ(std::get<mb_engine::engine::Command::TryNow>(mb_ui_test::PluginProbe::engine(plugin).commands()[0].value).unit, 10);
}

// The plug-in's engine connects to a loopback port that refuses: the device page heads its notice,
// and the Bus page its banner, with the few words of the failure and the endpoint.
TEST(DeviceNotices, ARefusedConnectIsHeadedWithItsFewWordsAndTheEndpoint) {
    // The object stays in scope to the end of the test, so its port is held while the engine tries
    // to connect.
    const hvx_test::RefusingPort refusing;
    hvx_test::TempDir dir;
    const auto folders = mb_ui_test::folders_in(dir);
    // The port is written into the stored TCP connection before the plug-in is built and loads the
    // store.
    ASSERT_TRUE(mb_ui_test::seed_bench_pair(folders, [&](mb_ui::store::ConnectionStore& store) {
        std::get<mb_engine::TcpTransport>(store.connections[1].transport.value).port = refusing.port();
    }));
    mb_ui::plugin::ModbusPlugin plugin(folders);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    mb_ui_test::Wakes wakes;
    mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle());
    tessel_ui::testing::Harness harness({{1400, 900}});
    halvex_test::CtxFixture f;
    const std::string client = "simulator-client";
    // Draws one frame of the tab and returns its text lines from the whole window, each closed by
    // a line break. The searches below use those breaks to tell whole lines apart.
    const auto page_text = [&](const halvex::TabKey& tab) {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); });
        std::string text;
        for (const auto& line : harness.text_lines_in(tessel_ui::Rect({0, 0}, {1400, 900}))) text += line + "\n";
        return text;
    };
    // Opening the device tab connects the client.
    const auto device = mb_ui::proto::tab_key(mb_ui::proto::Device{10}, client);
    // The text is not needed here; the call is made for its effect on the engine.
    page_text(device);
    ASSERT_TRUE(wakes.until([&] {
        // The wait looks at the engine's state and draws nothing, so the page texts are taken once
        // the failure is certain to be there.
        return mb_ui_test::PluginProbe::engine(plugin).read_state([&](const mb_engine::shared::EngineState& s) {
            const auto* c = s.connection(client);
            return c && std::holds_alternative<ConnState::Failed>(c->state.value);
        });
    })) << "the connect is refused";
    // Spaces are not painted: the texts read without them.
    const std::string endpoint = fmt::format("127.0.0.1:{}", refusing.port());
    const std::string on_device = page_text(device);
    // On the device page the title runs straight into the body, so the full stop and "Last try"
    // follow the endpoint on the same line.
    EXPECT_NE(on_device.find("Connectionrefused" + endpoint + ".Lasttry"), std::string::npos) << on_device;
    const std::string on_bus = page_text(mb_ui::proto::tab_key(mb_ui::proto::Bus{}, client));
    // The line breaks on both sides require the banner to be a line of its own, with no full stop
    // and no age after the endpoint.
    EXPECT_NE(on_bus.find("\nConnectionrefused" + endpoint + "\n"), std::string::npos) << on_bus;
    plugin.shutdown();
}

}  // namespace
