// The Traffic tab through the headless harness against the bench simulator: the client's polls
// show up in the list as they arrive, a click selects a frame that stays selected while newer frames
// push it down, Pause holds the list at the frame it was paused on, and an edit that makes the engine
// number the frames afresh starts the selection afresh. The simulator's own unit lists the requests
// it served over TCP and over its RTU pty, each read in its own framing.
#include "engine_wakes.hpp"

#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/traffic/export.hpp>
#include <mb_ui/traffic/list_model.hpp>
#include <mb_ui/plugin/utilities.hpp>
#include <mb_ui/plugin/view_states.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::engine::Command;
using mb_engine::shared::EngineState;
using mb_ui_test::folders_in;
using mb_ui_test::Wakes;

// What the user reads in the frame inspector, line by line, from its outcome chip down.
std::string inspector_text(const tessel_ui::testing::Harness& harness) {
    const auto chip = harness.rect("traffic-outcome");
    std::string text;
    for (const auto& line : harness.text_lines_in({chip.min, {100'000, 100'000}})) text += line + "\n";
    return text;
}

// The pty the bench simulator serves RTU on, once it runs.
std::optional<std::string> simulator_pty(mb_ui::plugin::ModbusPlugin& plugin, Wakes& wakes, halvex_test::CtxFixture& f,
                                         tessel_ui::testing::Harness& harness) {
    std::optional<std::string> pty;
    wakes.until([&] {
        plugin.tick(f.ctx, harness.ctx());
        pty = mb_ui_test::PluginProbe::engine(plugin).read_state([](const EngineState& s) -> std::optional<std::string> {
            for (const auto& sim : s.simulators)
                if (sim.connection_id == "simulator" && sim.running && sim.serial_path) return sim.serial_path;
            return std::nullopt;
        });
        return pty.has_value();
    });
    return pty;
}

// The stamp of the newest frame the simulator served for a request that `client` sent.
std::optional<std::uint64_t> served_for(const mb_ui::plugin::ModbusPlugin& plugin, std::string_view client) {
    return mb_ui_test::PluginProbe::engine(plugin).read_state([&](const EngineState& s) -> std::optional<std::uint64_t> {
        const auto* sim = s.connection("simulator");
        const auto* sender = s.connection(client);
        if (!sim || !sender) return std::nullopt;
        for (auto it = sim->frames.rbegin(); it != sim->frames.rend(); ++it)
            for (const auto& sent : sender->frames)
                if (sent.request == it->request) return it->seq;
        return std::nullopt;
    });
}

// The bench pair's client on its Traffic tab: the plug-in on seeded folders, waking the test when
// its engine publishes, and a harness that draws the tab after each tick.
struct ClientTrafficTab {
    // The bench pair seeded into `dir`, its client polling every 100 ms.
    explicit ClientTrafficTab(const hvx_test::TempDir& dir) : plugin(seeded(dir)) { mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle()); }
    static mb_ui::plugin::Folders seeded(const hvx_test::TempDir& dir) {
        const auto folders = folders_in(dir);
        EXPECT_TRUE(mb_ui_test::seed_bench_pair(folders, [](mb_ui::store::ConnectionStore& s) { s.connections[1].interval_ms = 100; }));
        return folders;
    }
    // Opening the tab connects the client, which starts the bench simulator it polls: true once the
    // list shows a few of its polls.
    bool lists_polls() {
        return wakes.until([&] {
            frame();
            return plugin.view_memory().keeps({"simulator-client", mb_ui::proto::Traffic{}}) && state().rows.size() >= 3;
        });
    }
    void frame() {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame(draw);
    }
    // The frames the engine has logged for the client so far.
    std::uint64_t logged() const {
        return mb_ui_test::PluginProbe::engine(plugin).read_state([](const EngineState& s) {
            const auto* c = s.connection("simulator-client");
            return c ? std::uint64_t(c->frame_count) : 0;
        });
    }
    mb_ui::traffic::TrafficState& state() {
        auto& view = std::get<mb_ui::plugin::TrafficViewState>(plugin.view_memory().kept({"simulator-client", mb_ui::proto::Traffic{}}));
        return *view.traffic;
    }

    // Declared first, so that it outlives the plug-in whose engine thread calls it until it stops.
    Wakes wakes;
    mb_ui::plugin::ModbusPlugin plugin;
    tessel_ui::testing::Harness harness{{{1400, 900}}};
    halvex_test::CtxFixture f;
    const halvex::TabKey tab = mb_ui::proto::tab_key(mb_ui::proto::Traffic{}, "simulator-client");
    const std::function<void(tessel_ui::Ui&)> draw = [this](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); };
};

}  // namespace

TEST(TrafficPageEndToEnd, PolledFramesOfTheSimulatorAppearInTheList) {
    hvx_test::TempDir dir;
    ClientTrafficTab t(dir);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(t.plugin).running());
    ASSERT_TRUE(t.lists_polls()) << "the client's polls are listed";
    EXPECT_TRUE(t.harness.item("traffic-head"));
    EXPECT_TRUE(t.harness.item("traffic-toolbar"));
    EXPECT_FALSE(t.state().errors) << "the simulator answers every poll";

    // A click on the first row selects its frame; it stays selected as newer frames arrive.
    const auto head = t.harness.rect("traffic-head");
    t.harness.click({head.min.x + 60, head.max.y + 30 + 12}, t.draw);
    ASSERT_TRUE(t.state().selected);
    const auto chosen = *t.state().selected;
    const auto seen = t.logged();
    ASSERT_TRUE(t.wakes.until([&] {
        t.frame();
        return t.logged() > seen + 1;
    }));
    EXPECT_EQ(t.state().selected, chosen);

    // Pause holds the list at the newest frame of that moment.
    t.harness.click(t.harness.rect("Pause").centre(), t.draw);
    ASSERT_TRUE(t.state().paused);
    const auto pause_stamp = t.state().pause_stamp;
    const auto listed = t.state().rows.size();
    const auto at_pause = t.logged();
    ASSERT_TRUE(t.wakes.until([&] {
        t.frame();
        return t.logged() > at_pause + 1;
    }));
    EXPECT_GT(pause_stamp, 0u);
    EXPECT_EQ(t.state().rows.size(), listed) << "frames newer than the pause stay out of the list";
    mb_ui_test::PluginProbe::engine(t.plugin).read_state([&](const EngineState& s) {
        const auto* c = s.connection("simulator-client");
        for (const auto r : t.state().rows) EXPECT_LE(c->frames[r].seq, pause_stamp);
    });
}

TEST(TrafficPageEndToEnd, AnEditThatRenumbersTheFramesStartsTheSelectionAfresh) {
    hvx_test::TempDir dir;
    ClientTrafficTab t(dir);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(t.plugin).running());
    ASSERT_TRUE(t.lists_polls()) << "the client's polls are listed";
    const auto head = t.harness.rect("traffic-head");
    t.harness.click({head.min.x + 60, head.max.y + 30 + 12}, t.draw);
    ASSERT_TRUE(t.state().selected);
    const auto tcp_text = inspector_text(t.harness);
    ASSERT_NE(tcp_text.find("transactionid"), std::string::npos) << "the chosen TCP frame's MBAP header:\n" << tcp_text;

    // Away from the tab the user edits the client to poll the simulator's RTU pty: the engine
    // replaces the connection, whose frames count from 1 again, past the number the tab chose.
    const auto pty = simulator_pty(t.plugin, t.wakes, t.f, t.harness);
    ASSERT_TRUE(pty) << "the simulator serves RTU on a pty";
    auto edited = *mb_ui_test::PluginProbe::store(t.plugin).saved("simulator-client");
    edited.transport = {mb_engine::RtuTransport{*pty, {57600, 8, mb_core::Parity::None, 1}, false}};
    const auto before = t.logged();
    mb_ui::plugin::ViewSink sink = t.plugin.page_ctx().sink;
    mb_ui::plugin::ops::save_and_apply(sink, edited, {});
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(t.plugin));
    const auto polls_rtu = [&] {
        return mb_ui_test::PluginProbe::engine(t.plugin).read_state([](const EngineState& s) {
            const auto* c = s.connection("simulator-client");
            return c && std::holds_alternative<mb_engine::RtuTransport>(c->profile.transport.value);
        });
    };
    ASSERT_TRUE(t.wakes.until([&] {
        t.plugin.tick(t.f.ctx, t.harness.ctx());
        return polls_rtu() && t.logged() > before;
    })) << "the replaced client counts its RTU frames from 1 past the number the tab saw";

    t.frame();
    EXPECT_FALSE(t.state().selected) << "the chosen number now names another frame";
    const auto rtu_text = inspector_text(t.harness);
    EXPECT_NE(rtu_text.find("slaveaddress"), std::string::npos) << "the newest RTU frame is explained:\n" << rtu_text;
    EXPECT_EQ(rtu_text.find("transactionid"), std::string::npos) << "no row of the old TCP frame:\n" << rtu_text;
}

// The bench simulator serves Modbus TCP and RTU at once, and its log holds the requests of both
// sides: the Traffic page of its unit reads each frame in the framing it came in, whether or not the
// simulator has serial line settings.
TEST(TrafficPageEndToEnd, TheSimulatorsUnitReadsEachServedFrameInItsOwnFraming) {
    struct Case {
        std::string_view name;
        bool line_settings;
    };
    for (const Case k : {Case{"with serial line settings", true}, Case{"without serial line settings", false}}) {
        SCOPED_TRACE(k.name);
        hvx_test::TempDir dir;
        const auto folders = folders_in(dir);
        ASSERT_TRUE(mb_ui_test::seed_bench_pair(folders, [&](mb_ui::store::ConnectionStore& s) {
            auto& sim = std::get<mb_engine::SimulatorTransport>(s.connections[0].transport.value);
            ASSERT_TRUE(sim.rtu && sim.line) << "the example simulator serves both sides";
            if (!k.line_settings) sim.line.reset();
            s.connections[1].interval_ms = 100;
        }));
        Wakes wakes;  // outlives the plug-in, whose engine thread calls it until it stops
        mb_ui::plugin::ModbusPlugin plugin(folders);
        ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
        mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle());
        tessel_ui::testing::Harness harness{{{1400, 900}}};
        halvex_test::CtxFixture f;

        // The TCP client starts the simulator it points at; a second client polls its RTU pty.
        PluginProbe::commands(plugin).push_back(Command{Command::Start{"simulator-client"}});
        const auto pty = simulator_pty(plugin, wakes, f, harness);
        ASSERT_TRUE(pty) << "the simulator serves RTU on a pty";
        mb_engine::ConnectionProfile rtu = *mb_ui_test::PluginProbe::store(plugin).saved("simulator-client");
        rtu.id = "rtu-line";
        rtu.name = "RTU line";
        rtu.transport = {mb_engine::RtuTransport{*pty, {19200, 8, mb_core::Parity::Even, 1}, false}};
        PluginProbe::commands(plugin).push_back(Command{Command::Upsert{rtu}});
        PluginProbe::commands(plugin).push_back(Command{Command::Start{"rtu-line"}});
        std::optional<std::uint64_t> over_tcp, over_rtu;
        ASSERT_TRUE(wakes.until([&] {
            plugin.tick(f.ctx, harness.ctx());
            over_tcp = served_for(plugin, "simulator-client");
            over_rtu = served_for(plugin, "rtu-line");
            return over_tcp && over_rtu;
        })) << "the simulator served both clients";

        const mb_ui::proto::Device unit{10};
        const auto tab = mb_ui::proto::tab_key(unit, "simulator");
        const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); };
        harness.frame(draw);
        auto& view = std::get<mb_ui::plugin::DeviceViewState>(plugin.view_memory().kept({"simulator", unit}));
        view.page = mb_ui::device::Page::Traffic;
        struct Side {
            std::uint64_t stamp;
            std::string_view shown, absent;
        };
        // The inspector shows the MBAP header's rows for the TCP frame and the RTU rows (slave
        // address to CRC) for the RTU one.
        for (const Side side : {Side{*over_tcp, "transactionid", "slaveaddress"}, Side{*over_rtu, "slaveaddress", "transactionid"}}) {
            view.device->traffic.selected = side.stamp;
            harness.frame(draw);
            const auto text = inspector_text(harness);
            EXPECT_NE(text.find(side.shown), std::string::npos) << "frame #" << side.stamp << ":\n" << text;
            EXPECT_EQ(text.find(side.absent), std::string::npos) << "frame #" << side.stamp << ":\n" << text;
        }

        // The frame log's export summarises every served request as the read it is: both clients
        // read the example map's holding registers 0 to 19.
        const auto exported = mb_ui_test::PluginProbe::engine(plugin).read_state([](const EngineState& s) {
            return mb_ui::traffic::export_frames(*s.connection("simulator"), {}, 0, mb_core::Notation::ZeroBased,
                                                        mb_ui::traffic::ExportFormat::Text).text;
        });
        std::istringstream lines(exported);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.find("  Read HR 0\u201319 (20) "), std::string::npos) << line;
    }
}

TEST(TrafficPage, TabsOfAConnectionTheEngineDoesNotListShowTheirNotice) {
    hvx_test::TempDir dir;
    auto plugin = mb_ui_test::offline_plugin(dir);
    mb_engine::model::ConnectionModel c;
    c.profile.id = "plant-10";  // "plant-1" is a prefix of it, never the same connection
    c.profile.transport.value = mb_engine::TcpTransport{"127.0.0.1", 502, std::nullopt};
    c.state = {mb_engine::conn::ConnState::Connected{}};
    PluginProbe::idle_state(*plugin).connections.push_back(std::move(c));
    tessel_ui::testing::Harness harness{{{1400, 900}}};
    halvex_test::CtxFixture f;
    const auto show = [&](mb_ui::proto::ViewTarget target, std::string id) {
        harness.frame([&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, mb_ui::proto::tab_key(target, id), ui); });
    };
    show(mb_ui::proto::Traffic{}, "plant-10");
    EXPECT_TRUE(harness.item("traffic-toolbar"));
    show(mb_ui::proto::Traffic{}, "plant-1");
    EXPECT_FALSE(harness.item("traffic-toolbar")) << "the missing connection's notice replaces the page";
    EXPECT_TRUE(plugin->view_memory().keeps({"plant-1", mb_ui::proto::Traffic{}})) << "its state is kept";
    show(mb_ui::proto::Address{}, "plant-1");
    EXPECT_TRUE(harness.item("centered-note"));
    show(mb_ui::proto::Address{}, "plant-10");
    EXPECT_FALSE(harness.item("centered-note"));
}
