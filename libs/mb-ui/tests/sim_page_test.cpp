// The simulator page through the headless harness: a fault switched on from the page reaches the
// bench simulator, and the client polling it over TCP sees its poll time out; a simulator that
// would listen beyond this computer is started only after the user agreed.
#include "engine_wakes.hpp"

#include <mb_ui/plugin.hpp>
#include <mb_ui/proto.hpp>
#include <mb_ui/simulator/request_cells.hpp>
#include <mb_ui/simulator/sim_page.hpp>
#include <mb_ui/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::engine::Command;
using mb_engine::shared::EngineState;
using mb_ui_test::folders_in;
using mb_ui_test::Wakes;

}  // namespace

TEST(SimulatorPageEndToEnd, SilenceSwitchedOnFromThePageTimesTheClientsPollOut) {
    hvx_test::TempDir dir;
    const auto folders = folders_in(dir);
    ASSERT_TRUE(mb_ui_test::seed_bench_pair(folders));
    mb_ui::ModbusPlugin plugin(folders);
    ASSERT_TRUE(plugin.engine_running());
    Wakes wakes;
    plugin.set_window_repaint(wakes.handle());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::view_key(mb_ui::proto::Simulator{}, "simulator");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); };
    const auto frame = [&] {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame(draw);
    };
    frame();
    auto running = [&] {
        return plugin.read_state([](const EngineState& s) {
            return std::any_of(s.simulators.begin(), s.simulators.end(),
                               [](const auto& sim) { return sim.connection_id == "simulator" && sim.running; });
        });
    };
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return harness.item("Start") || harness.item("Stop");
    })) << "the page shows its Start or Stop button";
    if (!running()) {
        harness.click(harness.rect("Start").centre(), draw);
        plugin.tick(f.ctx, harness.ctx());
    }
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return running();
    })) << "Start starts the bench simulator";

    // The client polls the simulator; it answers until the page switches silence on.
    PluginProbe::commands(plugin).push_back(Command{Command::Start{"simulator-client"}});
    const auto client_frames = [&](auto pred) {
        return plugin.read_state([&](const EngineState& s) {
            const auto* c = s.connection("simulator-client");
            return c && std::any_of(c->frames.begin(), c->frames.end(), pred);
        });
    };
    const auto answered = [](const mb_engine::FrameRecord& r) { return std::holds_alternative<mb_engine::FrameOutcome::Ok>(r.outcome.value); };
    const auto timed_out = [](const mb_engine::FrameRecord& r) {
        return std::holds_alternative<mb_engine::FrameOutcome::Timeout>(r.outcome.value);
    };
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return client_frames(answered);
    })) << "the client's polls are answered";
    ASSERT_FALSE(client_frames(timed_out));

    auto& view = std::get<mb_ui::SimulatorViewState>(plugin.kept_view({"simulator", mb_ui::proto::Simulator{}}));
    view.pane = mb_ui::SimPane::Faults;
    frame();
    const std::string silence = "Silence 1 in 0 requests";
    ASSERT_TRUE(harness.item(silence)) << "the Faults pane shows the silence switch";
    harness.click(harness.rect(silence).centre(), draw);
    EXPECT_EQ(view.faults.silence_n, 5u) << "a switched-on silence gets 1 in 5";
    EXPECT_EQ(view.fault_texts[2], "5");
    plugin.tick(f.ctx, harness.ctx());
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return client_frames(timed_out);
    })) << "a poll of the silenced unit times out";
    const auto faults = plugin.read_state([](const EngineState& s) {
        for (const auto& sim : s.simulators)
            if (sim.connection_id == "simulator") return sim.faults;
        return mb_engine::sim::device::Faults{};
    });
    EXPECT_TRUE(faults.silence_on);
    EXPECT_EQ(faults.silence_n, 5u);

    // The Requests pane lists the unanswered request as the simulator saw it.
    view.pane = mb_ui::SimPane::Requests;
    ASSERT_TRUE(wakes.until([&] {
        frame();
        if (!view.log) return false;
        for (std::size_t i : view.request_rows)
            if ((*view.log)[i].response.empty()) return true;
        return false;
    })) << "a request without a reply among the answered ones";
    EXPECT_GT(plugin.read_state([](const EngineState& s) {
        for (const auto& sim : s.simulators)
            if (sim.connection_id == "simulator") return sim.tcp_clients;
        return 0u;
    }), 0u) << "the client counts among the simulator's TCP clients";
    plugin.shutdown();
}

TEST(SimulatorPage, AStartBeyondLoopbackAsksFirstAndAbsentSimulatorsSaySo) {
    hvx_test::TempDir dir;
    auto plugin = mb_ui_test::offline_plugin(dir);
    auto saved = std::find_if(PluginProbe::store(*plugin).connections.begin(), PluginProbe::store(*plugin).connections.end(),
                              [](const auto& c) { return c.id == "simulator"; });
    ASSERT_NE(saved, PluginProbe::store(*plugin).connections.end());
    std::get<mb_engine::SimulatorTransport>(saved->transport.value).tcp_bind = "0.0.0.0:5020";
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::view_key(mb_ui::proto::Simulator{}, "simulator");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); };
    harness.frame(draw);
    EXPECT_FALSE(harness.item("Start")) << "no simulator in the engine: only the notice";

    mb_engine::model::SimStatus sim;
    sim.connection_id = "simulator";
    sim.unit = 10;
    PluginProbe::idle_state(*plugin).simulators.push_back(sim);
    harness.frame(draw);
    ASSERT_TRUE(harness.item("Start"));
    harness.click(harness.rect("Start").centre(), draw);
    ASSERT_TRUE(plugin->dialogs().confirmation.has_value()) << "listening on 0.0.0.0 needs the user's consent";
    EXPECT_EQ(plugin->dialogs().confirmation->title, "Serve Modbus on the network?");
    EXPECT_EQ(plugin->dialogs().confirmation->action,
              mb_ui::ModbusAction{mb_ui::ModbusAction::StartRemoteSimulator{"simulator"}});
}

namespace {

// An offline plug-in whose idle state holds a simulator of an int16 and a bits register.
struct OfflineSim {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::ModbusPlugin> plugin = mb_ui_test::offline_plugin(dir);
    mb_ui::ViewCtx host{*plugin};
    mb_ui::SimulatorViewState view;
    tessel_ui::testing::Harness harness;

    OfflineSim() {
        auto map = std::make_shared<mb_core::Map>();
        mb_core::Register level;
        level.name = "level";
        level.type = mb_core::ValueType::I16;
        map->registers.push_back(level);
        mb_engine::model::SimStatus sim;
        sim.connection_id = "simulator";
        sim.unit = 10;
        sim.map = map;
        sim.values = {5};
        sim.generators = {{}};
        PluginProbe::idle_state(*plugin).simulators.push_back(sim);
    }
    void draw(tessel_ui::Ui& ui) { mb_ui::simulator::show_simulator(ui, host, view, "simulator"); }
    // Clicks the value cell, types `text` after the value shown and presses Enter; returns the commands that frame queued.
    std::vector<Command> commit(std::string_view text) {
        const auto body = [&](tessel_ui::Ui& ui) { draw(ui); };
        harness.frame(body);
        harness.click(harness.rect("sim-regssimulator-cell-0-2").centre(), body);
        harness.frame(body);  // the editor asks for the focus
        harness.frame(body);  // and holds it
        EXPECT_TRUE(view.cell_edit.has_value()) << "a click opens the value cell";
        EXPECT_EQ(view.cell_edit ? view.cell_edit->text : "", "5") << "with the value as shown";
        harness.type_text(text);
        harness.frame(body);
        harness.press_key(tessel_ui::Key::Enter);
        harness.frame(body);
        harness.frame(body);
        return std::exchange(PluginProbe::commands(*plugin), {});
    }
};

}  // namespace

TEST(SimulatorPage, ARefusedValueReopensTheCellAndAnAcceptedOneIsSent) {
    OfflineSim t;
    auto sent = t.commit("0 0");
    EXPECT_TRUE(sent.empty()) << "a value with a blank inside is refused";
    ASSERT_TRUE(t.view.cell_edit.has_value()) << "the cell opens again";
    EXPECT_EQ(t.view.cell_edit->text, "50 0");
    EXPECT_TRUE(t.view.cell_edit->rejected);
    EXPECT_EQ(t.view.cell_edit->column, 2u);

    t.view.cell_edit.reset();
    sent = t.commit("0");
    ASSERT_EQ(sent.size(), 1u);
    const auto* value = std::get_if<Command::SimSetValue>(&sent[0].value);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->value, 50);
    EXPECT_EQ(value->register_index, 0u);
    EXPECT_EQ(value->id, "simulator");
    EXPECT_FALSE(t.view.cell_edit.has_value());
}

TEST(SimulatorPage, TheHeaderShowsTheWholeConnectionLineInA1440PointWindow) {
    // A 1440-point window leaves the page 1100 points right of the 40-point stripe and the
    // 300-point side panel.
    hvx_test::TempDir dir;
    auto plugin = mb_ui_test::offline_plugin(dir);
    auto map = std::make_shared<mb_core::Map>();
    map->title = "cold-room-controller.mbmap.json";
    mb_engine::model::SimStatus sim;
    sim.connection_id = "simulator";
    sim.running = true;
    sim.unit = 10;
    sim.map = map;
    sim.serial_path = "/dev/pts/7";
    sim.tcp_address = "127.0.0.1:5020";
    PluginProbe::idle_state(*plugin).simulators.push_back(sim);
    mb_ui::ViewCtx host(*plugin);
    mb_ui::SimulatorViewState view;
    tessel_ui::testing::Harness harness({.display = {1440, 900}});
    const tessel_ui::Rect page({340, 0}, {1440, 900});
    const auto draw = [&](tessel_ui::Ui& ui) {
        ui.child(page, [&](tessel_ui::Ui& inner) { mb_ui::simulator::show_simulator(inner, host, view, "simulator"); });
    };
    harness.frame(draw);
    harness.frame(draw);
    const std::string header = harness.text_in(tessel_ui::Rect(page.min, {page.max.x, page.min.y + 36}));
    EXPECT_NE(header.find("unit10·cold-room-controller.mbmap.json·RTU/dev/pts/7"), std::string::npos) << header;
    EXPECT_NE(header.find("TCP127.0.0.1:5020"), std::string::npos) << header;
    EXPECT_EQ(header.find("\u2026"), std::string::npos) << "nothing is cut: " << header;

    // With room to spare the count of TCP clients follows the address.
    const tessel_ui::Rect wide({0, 0}, {1440, 900});
    const auto draw_wide = [&](tessel_ui::Ui& ui) {
        ui.child(wide, [&](tessel_ui::Ui& inner) { mb_ui::simulator::show_simulator(inner, host, view, "simulator"); });
    };
    harness.frame(draw_wide);
    harness.frame(draw_wide);
    const std::string wide_header = harness.text_in(tessel_ui::Rect(wide.min, {wide.max.x, 36}));
    EXPECT_NE(wide_header.find("TCP127.0.0.1:5020·0of16clients"), std::string::npos) << wide_header;
}
