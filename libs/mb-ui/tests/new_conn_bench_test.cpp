// The connection dialog end to end in the headless harness: a new Modbus TCP connection to the
// bench simulator on loopback is typed in, tested, saved and connected, and the explorer's list
// shows it up.
#include <mb_ui/connection_dialog/dialog.hpp>
#include "engine_wakes.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::conn::ConnState;

// Drives the real engine and a real loopback socket through simulated clicks and typing. The steps
// depend on each other: the simulator must serve before the connection test is pressed, and the
// save must end before the explorer can list the client.
TEST(ConnectionDialogBench, ANewTcpConnectionIsTestedSavedAndConnected) {
    hvx_test::TempDir dir;
    const auto folders = mb_ui_test::folders_in(dir);
    // The simulator's usual port could be taken on the machine, so this run reserves one and uses
    // it for both the simulator and the typed client.
    const std::uint16_t port = hvx_test::reserved_tcp_port();
    {
        // The store is prepared and written to disk before the plugin is built on the same
        // folders, so the plugin starts with the changed simulator address and without the usual
        // client. The access to the transport throws if the first connection is not a simulator.
        auto seeded = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
        std::get<mb_engine::SimulatorTransport>(seeded.connections[0].transport.value).tcp_bind = "127.0.0.1:" + std::to_string(port);
        seeded.connections.resize(1);  // only the simulator: the dialog makes its client
        ASSERT_TRUE(seeded.save());
    }
    mb_ui::plugin::ModbusPlugin plugin(folders);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    mb_ui_test::Wakes wakes;
    mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle());
    halvex_test::CtxFixture f;
    tessel_ui::testing::Harness harness;
    // The start command is only queued here. The tick on the next line passes it on, and the wait
    // after that covers the time until the simulator reports itself running.
    PluginProbe::commands(plugin).push_back(mb_engine::engine::Command{mb_engine::engine::Command::Start{"simulator"}});
    plugin.tick(f.ctx, harness.ctx());
    ASSERT_TRUE(wakes.until([&] {
        return mb_ui_test::PluginProbe::engine(plugin).read_state([](const auto& s) {
            for (const auto& sim : s.simulators)
                if (sim.connection_id == "simulator" && sim.running) return true;
            return false;
        });
    })) << "the bench simulator serves";

    // No id means a blank form for a new connection.
    plugin.open_connection(f.ctx, std::nullopt);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(plugin).connection);
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_dialogs(f.ctx, ui); };
    // Empties the focused field from its end.
    const auto erase = [&](int count) {
        // The caret goes to the end first because Backspace removes what is before it. The count
        // must match the field's content: erase(3) empties "502" and erase(1) empties the unit
        // "1".
        harness.press_key(tessel_ui::Key::End);
        harness.frame(draw);
        harness.frame(draw);
        for (int i = 0; i < count; ++i) {
            harness.press_key(tessel_ui::Key::Backspace);
            harness.frame(draw);
            harness.frame(draw);
        }
    };
    // Draws frames until `done` holds; the dialog's workers answer over channels it polls per frame.
    const auto frames_until = [&](const std::function<bool()>& done) {
        // The limit keeps a missing answer from hanging the run: after 20 seconds the caller's
        // assertion fails instead. Each round both draws and ticks, so that the dialog and the
        // plugin can each take in their news, then pauses 5 ms to leave time to the workers.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            harness.frame(draw);
            plugin.tick(f.ctx, harness.ctx());
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    harness.frame(draw);
    harness.frame(draw);
    // There is no click before this text: the new dialog opens with the name field focused.
    harness.type_text("Bench client");
    harness.frame(draw);
    harness.click(harness.rect("nc-transport").centre(), draw);  // the middle segment: Modbus TCP
    harness.frame(draw);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(plugin).connection);
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(plugin).connection->form.name, "Bench client");
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(plugin).connection->form.transport_choice, mb_ui::connection_dialog::TransportKind::ModbusTcp);

    harness.click(harness.rect("nc-nav1").centre(), draw);  // Network
    harness.frame(draw);
    // Fields are found by the text they show. This one is only a placeholder over an empty field,
    // so nothing is erased before typing, unlike the port and the unit, which start with defaults.
    harness.click(harness.rect("192.168.50.10").centre(), draw);
    harness.type_text("127.0.0.1");
    harness.frame(draw);
    harness.click(harness.rect("502").centre(), draw);
    erase(3);
    harness.type_text(std::to_string(port));
    harness.frame(draw);
    harness.click(harness.rect("1\u2013" "247, or 255").centre(), draw);
    erase(1);
    harness.type_text("10");
    harness.frame(draw);
    // A reference into the open dialog. It must not be used after the save further down, which
    // destroys the dialog.
    const auto& form = PluginProbe::dialogs(plugin).connection->form;
    EXPECT_EQ(form.host, "127.0.0.1");
    EXPECT_EQ(form.port, std::to_string(port));
    EXPECT_EQ(form.new_units, "10");

    harness.click(harness.rect("Test connection").centre(), draw);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(plugin).connection);
    // The click starts the test without waiting for its answer, so the state directly afterwards
    // is Running. The frames drawn next pick up the result.
    EXPECT_TRUE(std::holds_alternative<mb_ui::connection_dialog::TestRun::Running>(mb_ui_test::PluginProbe::dialogs(plugin).connection->test.state));
    ASSERT_TRUE(frames_until([&] { return std::holds_alternative<mb_ui::connection_dialog::TestRun::Done>(mb_ui_test::PluginProbe::dialogs(plugin).connection->test.state); }))
        << "the test answers";
    const auto& outcome = std::get<mb_ui::connection_dialog::TestRun::Done>(mb_ui_test::PluginProbe::dialogs(plugin).connection->test.state).outcome;
    EXPECT_TRUE(outcome.ok) << outcome.summary << " " << outcome.detail;
    EXPECT_EQ(outcome.summary, "Connected");

    harness.click(harness.rect("Save and connect").centre(), draw);
    // The write is finished first. The dialog notices the end of it in the following frame, and
    // closes there.
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(plugin));
    harness.frame(draw);
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(plugin).connection) << "a successful save closes the dialog";
    // The id is made from the typed name: "Bench client" becomes "bench-client".
    ASSERT_TRUE(mb_ui_test::PluginProbe::store(plugin).saved("bench-client"));
    EXPECT_EQ(mb_ui_test::PluginProbe::store(plugin).saved("bench-client")->devices.size(), 1u);
    plugin.tick(f.ctx, harness.ctx());
    // The explorer's list is read afresh at each call, and a connection that is not listed yet
    // counts as not up, so the wait simply goes on.
    const auto up = [&] {
        for (const auto& c : plugin.connections())
            if (c.id == "bench-client") return c.up();
        return false;
    };
    EXPECT_TRUE(frames_until(up)) << "the explorer lists the new connection as connected";
    // The repaint handle, the context and the harness are declared after the plugin and so are
    // destroyed before it. Shutting down here happens while they still exist.
    plugin.shutdown();
}

}  // namespace
