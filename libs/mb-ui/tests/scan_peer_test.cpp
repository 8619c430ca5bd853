// The unit-ID scan page against a real outside server: pymodbus serves units 1, 2 and 5 on loopback
// TCP; a saved connection knows units 1 and 3. A scan from the page, with exceptions counting (the
// page's default), finds exactly the served units, keeps the silent unit 3 as a row of its own, and
// "Add as device" adds unit 2 to the saved connection.
#include <mb_engine_test/peers.hpp>

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/child_process.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace std::chrono_literals;

TEST(ScanPagePeer, AScanFindsExactlyTheUnitsPymodbusServes) {
    hvx_test::TempDir dir;
    const mb_ui::plugin::Folders folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
    const auto script = dir / "server.py";
    std::ofstream(script) << mb_engine_test::pymodbus_server_script;
    std::uint16_t port = 0;
    // Port "0" leaves the choice of a free port to the system, so parallel runs do not collide;
    // the port in use comes back through port, which stays 0 if the server is not up within the 15
    // seconds.
    const auto server = hvx_test::start_listening({"/usr/bin/python3", script.string(), "tcp", "0", "1,2,5"}, port, 15'000);
    ASSERT_NE(port, 0) << "pymodbus listens";
    {
        // The store lives in its own block and is gone before the plugin is built on the same
        // folders, so the plugin reads the saved profile from disk.
        auto store = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
        mb_engine::ConnectionProfile peer;
        peer.id = "pymodbus";
        peer.name = "pymodbus";
        peer.timeout_ms = 200;
        peer.transport.value = mb_engine::TcpTransport{"127.0.0.1", port, std::nullopt};
        // Unit 1 is both saved and served, unit 3 saved but not served; units 2 and 5 are served
        // without being saved.
        peer.devices = {{"first", "", 1000, true, 1}, {"absent", "", 1000, true, 3}};
        ASSERT_TRUE(store.upsert(peer));
    }
    mb_ui::plugin::ModbusPlugin plugin(folders);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Scan{}, "pymodbus");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); };
    const auto frame = [&] {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame(draw);
    };
    frame();
    // A reference into the plugin's own view memory: writing the form here is what typing on the
    // page would do, and the rows read further down are the ones the page built.
    auto& state = std::get<mb_ui::plugin::ScanViewState>(plugin.view_memory().kept({"pymodbus", mb_ui::proto::Scan{}}));
    // Units 1 to 8 with a 100 ms timeout, so a full scan ends at progress 8; the fourth field
    // keeps the page's own default.
    state.form = {"1", "8", "100", state.form[3]};
    frame();
    ASSERT_TRUE(harness.item("Start"));
    harness.click(harness.rect("Start").centre(), draw);
    // Each try draws a frame, so the plugin keeps ticking while the scan runs. Progress must reach
    // 8 as well, or a scan that stopped early would pass as finished.
    ASSERT_TRUE(mb_engine_test::eventually(
        [&] {
            frame();
            return mb_ui_test::PluginProbe::engine(plugin).read_state([](const mb_engine::shared::EngineState& s) {
                return s.scan && s.scan->owner == "pymodbus" && !s.scan->running && s.scan->progress == 8;
            });
        },
        20s))
        << "the scan runs to its end";
    // The engine may finish after the last polled frame was drawn, so one more frame brings the
    // final findings into the rows.
    frame();
    std::vector<int> answered, silent;
    for (const auto& r : state.rows) (r.answered ? answered : silent).push_back(r.finding.unit);
    EXPECT_EQ(answered, (std::vector<int>{1, 2, 5})) << "exactly the served units";
    EXPECT_EQ(silent, std::vector<int>{3}) << "the configured unit that did not answer";

    // Units 2 and 5 are both unsaved, but one click adds one device: unit 2 is saved and 5 stays
    // out.
    harness.click(harness.rect("Add as device").centre(), draw);
    const auto* saved = mb_ui_test::PluginProbe::store(plugin).saved("pymodbus");
    ASSERT_TRUE(saved);
    std::vector<std::pair<int, std::string>> devices;
    for (const auto& d : saved->devices) devices.emplace_back(d.unit, d.name);
    // Unit 2 sits between 1 and 3 rather than at the end, and gets the name "Unit 2".
    EXPECT_EQ(devices, (std::vector<std::pair<int, std::string>>{{1, "first"}, {2, "Unit 2"}, {3, "absent"}}));
    plugin.shutdown();
}

}  // namespace
