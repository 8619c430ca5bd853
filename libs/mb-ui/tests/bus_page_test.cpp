// The Bus page in the headless harness on a plug-in without an engine: the cards' buttons queue
// their engine commands, the window toggle and the inspector's Open act, Modbus TCP has no top
// panel, a port changed while the tab is open is looked up again, occupancy reads as part of the
// window and share of the bus, and the read plan shown is the one the engine polls under the
// connection's cap.
#include "engine_wakes.hpp"

#include <mb_ui/bus/page.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <imgui.h>

#include <array>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::engine::Command;
using Status = mb_engine::model::UnitStatus;

struct Bus {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin = mb_ui_test::offline_plugin(dir);
    mb_ui::plugin::ViewCtx view = plugin->page_ctx();
    tessel_ui::testing::Harness harness;
    mb_ui::plugin::BusViewState state;
    std::vector<halvex::PluginRequest> requests;

    explicit Bus(mb_engine::TransportProfile transport, ImVec2 display = {1400, 900}) : harness({.display = display}) {
        mb_engine::model::ConnectionModel c;
        c.profile.id = "line-1";
        c.profile.name = "Line 1";
        c.profile.transport = std::move(transport);
        auto add = [&](std::uint8_t id, Status status, bool enabled) {
            auto u = mb_engine::model::UnitModel::make("unit " + std::to_string(id), "", enabled, id, 1000,
                                                       std::unexpected(std::string("no map")));
            u.status = std::move(status);
            c.units.push_back(std::move(u));
        };
        add(1, {Status::Answering{}}, true);
        add(2, {Status::NotAnswering{3, mb_engine::shared::engine_now_us() + 2'000'000}}, true);
        add(3, {Status::Disabled{}}, false);
        PluginProbe::idle_state(*plugin).connections.push_back(std::move(c));
    }
    void frame() {
        harness.frame([&](tessel_ui::Ui& ui) { mb_ui::bus::show(ui, view, state, "line-1", requests); });
    }
    void click_at(ImVec2 at) {
        harness.click(at, [&](tessel_ui::Ui& ui) { mb_ui::bus::show(ui, view, state, "line-1", requests); });
    }
    void click(std::string_view id) {
        frame();
        const auto rect = harness.rect(id);
        ASSERT_GT(rect.width(), 0) << id;
        click_at(rect.centre());
    }
    // The window toggle's chips sit at the left of its 132-wide box at the right end of the header:
    // "2 s" first, then "Last cycle".
    void click_toggle(float from_left) {
        frame();
        const auto head = harness.rect("bus-tl-head");
        ASSERT_GT(head.width(), 0);
        click_at({head.max.x - 132 + from_left, head.centre().y});
    }
};

mb_engine::TransportProfile rtu() {
    mb_engine::RtuTransport t;
    t.path = "/dev/ttyHVXTEST0";
    t.line = {115200, 8, mb_core::Parity::Even, 1};
    return {t};
}

TEST(BusPage, CardButtonsQueueTheirCommands) {
    Bus t(rtu());
    t.click("Try now");
    t.click("Enable unit");
    t.click("Disable unit");
    ASSERT_EQ(mb_ui_test::PluginProbe::engine(*t.plugin).commands().size(), 3u);
    const auto& retry = std::get<Command::TryNow>(mb_ui_test::PluginProbe::engine(*t.plugin).commands()[0].value);
    EXPECT_EQ(retry.unit, 2);
    EXPECT_EQ(retry.id, "line-1");
    const auto& enable = std::get<Command::SetUnitEnabled>(mb_ui_test::PluginProbe::engine(*t.plugin).commands()[1].value);
    EXPECT_EQ(enable.unit, 3);
    EXPECT_TRUE(enable.enabled);
    const auto& disable = std::get<Command::SetUnitEnabled>(mb_ui_test::PluginProbe::engine(*t.plugin).commands()[2].value);
    EXPECT_EQ(disable.unit, 2);
    EXPECT_FALSE(disable.enabled);
    EXPECT_EQ(t.state.selected_unit, 2) << "the silent unit is selected first";
    ASSERT_TRUE(t.state.adapter.adapter);
    EXPECT_EQ(t.state.adapter.adapter->device, "ttyHVXTEST0");
}

TEST(BusPage, WindowToggleAndOpenRequest) {
    Bus t(rtu());
    t.click_toggle(70);
    EXPECT_TRUE(t.state.timeline_last_cycle);
    t.click_toggle(12);
    EXPECT_FALSE(t.state.timeline_last_cycle);
    t.click("Open");
    ASSERT_EQ(t.requests.size(), 1u);
    const auto* open = std::get_if<halvex::OpenTab>(&t.requests[0]);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->key, mb_ui::proto::tab_key(mb_ui::proto::Device{2}, "line-1"));
    EXPECT_FALSE(t.state.open_unit);
}

// Modbus TCP, and a simulator without a serial line, have no line to time: a note says so in place
// of the top panel, with the unit count and how the units are polled under it.
TEST(BusPage, TcpHasNoTopPanel) {
    mb_engine::SimulatorTransport bench;
    bench.tcp_bind = "127.0.0.1:1502";
    bench.rtu = false;  // TCP only
    struct Case {
        mb_engine::TransportProfile transport;
        std::size_t units;
        std::uint32_t interval_ms;
        std::string endpoint, count, polled;  // as read, without spaces
    } cases[] = {
        {{mb_engine::TcpTransport{"10.0.0.5", 502, std::nullopt}}, 3, 500, "10.0.0.5:502", "3units",
         "polledevery0.5s\u00B7timeout300ms"},
        {{bench}, 1, 1000, "127.0.0.1:1502", "1unit", "polledevery1s\u00B7timeout300ms"},
        {{mb_engine::TcpTransport{"::1", 5020, std::nullopt}}, 3, 1000, "[::1]:5020", "3units",
         "polledevery1s\u00B7timeout300ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        Bus t(c.transport);
        auto& live = PluginProbe::idle_state(*t.plugin).connections.back();
        live.units.resize(c.units);
        live.profile.interval_ms = c.interval_ms;
        t.frame();
        EXPECT_FALSE(t.harness.item("Try now"));
        EXPECT_FALSE(t.harness.item("bus-tl-head"));
        EXPECT_TRUE(t.harness.item("Open")) << "the inspector is still there";
        std::string page;
        for (const auto& line : t.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1400, 900}))) page += line + "\n";
        const std::string note = "ModbusTCP:nosharedbus.Eachunitisitsownsockettransactionto" + c.endpoint +
                                 ",matchedbyMBAPtransactionid;not3.5,nolinetoshare.\n";
        EXPECT_NE(page.find(note + c.count + "\n" + c.polled + "\n"), std::string::npos) << page;
    }
}

// A gateway on an IPv6 address is written with the address in brackets before its port, in the
// Port figure and in the timeline's caption.
TEST(BusPage, AnIPv6GatewayIsWrittenInBracketsBeforeItsPort) {
    Bus t(mb_engine::TransportProfile{mb_engine::RtuOverTcpTransport{"fe80::2", 4001, std::nullopt, {19200, 8, mb_core::Parity::Even, 1}}});
    t.frame();
    std::string page;
    for (const auto& line : t.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1400, 900}))) page += line + "\n";
    for (const auto* text : {"[fe80::2]:40010ms", "last2s\u00B7[fe80::2]:4001\u00B7"})
        EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
    EXPECT_EQ(page.find("fe80::2:4001"), std::string::npos) << page;
}

TEST(BusPage, AChangedPortIsLookedUpAgainWithItsTabOpen) {
    Bus t(rtu());
    const auto page = [&] {
        t.frame();
        std::string text;
        for (const auto& line : t.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1400, 900}))) text += line + "\n";
        return text;
    };
    // The Port figure (before the cycle's "0 ms") and the timeline's caption.
    const auto texts = [](std::string_view tty) {
        return std::array{fmt::format("{}0ms", tty), fmt::format("last2s\u00B7{}\u00B7", tty)};
    };
    const std::string before = page();
    for (const auto& text : texts("ttyHVXTEST0")) EXPECT_NE(before.find(text), std::string::npos) << text << "\n" << before;

    // The connection is saved with another port while its Bus tab stays open.
    auto& transport = PluginProbe::idle_state(*t.plugin).connections.back().profile.transport;
    std::get<mb_engine::RtuTransport>(transport.value).path = "/dev/ttyHVXTEST1";
    page();
    const std::string after = page();
    for (const auto& text : texts("ttyHVXTEST1")) EXPECT_NE(after.find(text), std::string::npos) << text << "\n" << after;
    EXPECT_EQ(after.find("ttyHVXTEST0"), std::string::npos) << after;
}

TEST(BusPage, OccupancyIsTheUnitsPartOfTheWindowThenItsShareOfTheBus) {
    Bus t(rtu(), {2000, 900});  // wide enough for the occupancy column
    // Unit 1 kept the line busy 300 ms and unit 2 100 ms of the last 10 s, as the engine reports it.
    PluginProbe::idle_state(*t.plugin).connections.back().stats.unit_shares = {{300, 75, 1}, {100, 25, 2}};
    t.frame();
    std::string page;
    for (const auto& line : t.harness.text_lines_in(tessel_ui::Rect({0, 0}, {2000, 900}))) page += line + "\n";
    for (const auto* cell : {"3.0%\u00B775%ofbus", "1.0%\u00B725%ofbus", "0.0%\u00B70%ofbus"})
        EXPECT_NE(page.find(cell), std::string::npos) << cell << "\n" << page;
}

TEST(BusPage, TheReadPlanIsTheOneTheEngineSendsUnderTheConnectionsCap) {
    // Fifty holding registers in a map that allows 64 per read.
    auto map = std::make_shared<mb_core::Map>();
    for (std::uint16_t a = 0; a < 50; ++a) {
        mb_core::Register r;
        r.name = "hr" + std::to_string(a);
        r.address = a;
        map->registers.push_back(r);
    }
    map->max_per_read = 64;
    struct Case {
        std::uint16_t connection_max;
        std::vector<std::uint16_t> counts;  // of the blocks, one after the other from 0
        std::string grid_row;               // the unit's row, with its reads per cycle
        std::string inspector;              // the limit in force and the reads, line by line
    } cases[] = {
        {16, {16, 16, 16, 2}, "boilerplant.mbmap.json1000ms4",
         "max_registers_per_read:16connection\n"
         "reads:FC030\u201315(16)percycle\nFC0316\u201331(16)\nFC0332\u201347(16)\nFC0348\u201349(2)\nLive"},
        {125, {50}, "boilerplant.mbmap.json1000ms1",
         "max_registers_per_read:64plant.mbmap.json\nreads:FC030\u201349(50)percycle\nLive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection_max);
        Bus t(rtu());
        auto& live = PluginProbe::idle_state(*t.plugin).connections.back();
        live.profile.max_per_read = c.connection_max;
        live.units = {mb_engine::model::UnitModel::make("boiler", "plant.mbmap.json", true, 1, 1000, map)};
        t.frame();
        t.frame();
        ASSERT_TRUE(t.state.read_plan.contains(1));
        std::vector<std::uint16_t> counts;
        std::uint32_t next = 0;
        for (const auto& b : t.state.read_plan.at(1)) {
            EXPECT_EQ(b.start, next);
            next = b.start + b.count;
            counts.push_back(b.count);
        }
        EXPECT_EQ(counts, c.counts);
        std::string page;
        for (const auto& line : t.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1400, 900}))) page += line + "\n";
        EXPECT_NE(page.find(c.grid_row + "\u2014\u2014"), std::string::npos) << page;
        EXPECT_NE(page.find(c.inspector), std::string::npos) << page;
    }
}

}  // namespace
