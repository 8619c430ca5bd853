// The Bus page of a real RTU line: the plug-in's engine polls the bench simulator on its pty, and
// the page shows that line's transactions (split by its line settings), the unit's read plan and the
// scheduler inspector in the headless harness.
#include "engine_wakes.hpp"

#include <mb_ui/bus/figures.hpp>
#include <mb_ui/bus/page.hpp>
#include <mb_ui/bus/timeline_model.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::conn::ConnState;
using mb_engine::engine::Command;
using mb_engine::shared::EngineState;

// Works in two stages: the saved TCP client gets the local simulator running, which yields a pty
// path, and then a second connection named rtu-line polls that same simulator over the pty. The
// page is drawn only once that line has logged some transactions, so its figures come from real
// traffic.
TEST(BusPty, TheRtuLineOnTheSimulatorsPtyShowsItsTransactions) {
    hvx_test::TempDir dir;
    const mb_ui::plugin::Folders folders = mb_ui_test::folders_in(dir);
    // The bench pair has to be in the folders before the plug-in is constructed on them, because
    // the test later relies on its saved simulator-client connection.
    ASSERT_TRUE(mb_ui_test::seed_bench_pair(folders));
    mb_ui::plugin::ModbusPlugin plugin(folders);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    mb_ui_test::Wakes wakes;
    mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle());
    tessel_ui::testing::Harness harness({{1400, 900}});
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());
    // Opening the TCP client's Bus tab connects it and starts the local simulator it points at.
    harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, mb_ui::proto::tab_key(mb_ui::proto::Bus{}, "simulator-client"), ui); });
    EXPECT_TRUE(harness.item("bus-tcp-note")) << "Modbus TCP has no shared line";
    std::optional<std::string> pty;
    ASSERT_TRUE(wakes.until([&] {
        // The explicit return type makes the callback hand back a copy of the path, so nothing
        // refers to the engine's state once read_state has returned. A simulator counts only when
        // it is running and already has a serial path.
        pty = mb_ui_test::PluginProbe::engine(plugin).read_state([](const EngineState& s) -> std::optional<std::string> {
            for (const auto& sim : s.simulators)
                if (sim.running && sim.serial_path) return sim.serial_path;
            return std::nullopt;
        });
        return pty.has_value();
    })) << "the simulator serves RTU on a pty";

    // Starting from the saved client's profile keeps its device list, so the RTU line polls the
    // same units; the id, name, interval and transport are replaced.
    mb_engine::ConnectionProfile rtu = *mb_ui_test::PluginProbe::store(plugin).saved("simulator-client");
    rtu.id = "rtu-line";
    rtu.name = "RTU line";
    rtu.interval_ms = 100;
    mb_engine::RtuTransport line;
    line.path = *pty;
    line.line = {115200, 8, mb_core::Parity::Even, 1};
    rtu.transport = {line};
    // Upsert is queued ahead of Start because Start names the connection by id alone.
    PluginProbe::commands(plugin).push_back(Command{Command::Upsert{rtu}});
    PluginProbe::commands(plugin).push_back(Command{Command::Start{"rtu-line"}});
    mb_ui::plugin::link_local_simulator(plugin);
    ASSERT_TRUE(wakes.until([&] {
        return mb_ui_test::PluginProbe::engine(plugin).read_state([](const EngineState& s) {
            const auto* c = s.connection("rtu-line");
            // Being connected is not enough: five logged transactions give the page something to
            // draw and to average.
            return c && std::holds_alternative<ConnState::Connected>(c->state.value) && c->frames.size() >= 5;
        });
    })) << "the RTU line polls the simulator";

    mb_ui::plugin::BusViewState state;
    std::vector<halvex::PluginRequest> requests;
    mb_ui::plugin::ViewCtx view = plugin.page_ctx();
    harness.frame([&](tessel_ui::Ui& ui) { mb_ui::bus::show(ui, view, state, "rtu-line", requests); });
    EXPECT_TRUE(harness.item("bus-tl-head")) << "the timeline's header is drawn";
    EXPECT_TRUE(harness.item("Open")) << "the inspector is drawn";
    ASSERT_TRUE(state.adapter.adapter);
    // The adapter lookup keeps the device name without its directory, so the prefix is put back
    // before comparing with the full pty path.
    EXPECT_EQ("/dev/pts/" + state.adapter.adapter->device, *pty);
    const auto unit = rtu.devices.front().unit;
    ASSERT_TRUE(state.read_plan.contains(unit));
    EXPECT_FALSE(state.read_plan.at(unit).empty());
    EXPECT_EQ(state.selected_unit, unit);
    ASSERT_TRUE(state.mean_wait_us) << "answered transactions give a mean wait";

    // The reference to the connection is valid only inside this callback, so events are built and
    // checked here. A failing ASSERT in it leaves the lambda, not the test.
    mb_ui_test::PluginProbe::engine(plugin).read_state([&](const EngineState& s) {
        const auto& c = *s.connection("rtu-line");
        const auto settings = mb_ui::bus::shared_line(c.profile);
        ASSERT_TRUE(settings);
        std::vector<tessel_ui::widgets::timeline::Event> events;
        const auto now = mb_engine::shared::engine_now_us();
        mb_ui::bus::timeline_events(c, settings, mb_ui::bus::timeline_window(c, false, now), events);
        ASSERT_FALSE(events.empty());
        // Every answered poll: the request's 8 bytes at 11 bits on the bus lane first.
        const auto& first = c.frames[std::size_t(events.front().id)];
        // 88 bits at 115200 Bd take 763.9 µs, rounded up to 764; a transaction shorter than that
        // is all TX, hence the cap at its own length.
        EXPECT_EQ(events.front().mark.end - events.front().at, std::min<std::uint64_t>(764, first.end_us - first.start_us));
        std::size_t unit_lane = 0;
        for (const auto& e : events) unit_lane += e.lane == 1;
        EXPECT_GT(unit_lane, 0u) << "the unit's own lane";
    });
    // The wakes object is declared after the plug-in and so is destroyed before it; shutting down
    // here happens while the repaint handle's owner still exists.
    plugin.shutdown();
}

}  // namespace
