// The device page against a real outside server: a pymodbus TCP server started by the test serves
// holding registers 0..99 holding 1000 + their address; a saved Modbus TCP connection with a map
// of five of them polls it through the engine, and the register table's cells show what it serves.
#include "peers.hpp"

#include <mb_ui/device/cells.hpp>
#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin.hpp>
#include <mb_ui/proto.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace std::chrono_literals;

TEST(DevicePagePeer, TheRegisterTableShowsWhatPymodbusServes) {
    hvx_test::TempDir dir;
    const mb_ui::ModbusPlugin::Folders folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
    const std::uint16_t port = hvx_test::free_tcp_port();
    const auto script = dir / "server.py";
    std::ofstream(script) << mb_engine_test::pymodbus_server_script;
    mb_engine_test::Process server({"/usr/bin/python3", script.string(), "tcp", std::to_string(port), "3"});
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(mb_engine_test::eventually([&] { return mb_engine_test::port_open(port); }, 15s)) << "pymodbus listens";

    {
        auto store = mb_ui::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
        mb_core::Map map;
        map.title = "pymodbus registers";
        for (std::uint16_t a = 0; a < 5; ++a) {
            mb_core::Register r;
            r.address = a;
            r.name = "hr" + std::to_string(a);
            map.registers.push_back(r);
        }
        std::ofstream(folders.maps / "pymodbus.mbmap.json") << map.to_json().value();
        mb_engine::ConnectionProfile peer;
        peer.id = "pymodbus";
        peer.name = "pymodbus";
        peer.transport.value = mb_engine::TcpTransport{"127.0.0.1", port, std::nullopt};
        peer.devices = {{"peer", "pymodbus.mbmap.json", 250, true, 3}};
        ASSERT_TRUE(store.upsert(peer));
    }
    mb_ui::ModbusPlugin plugin(folders);
    ASSERT_TRUE(plugin.engine_running());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::view_key(mb_ui::proto::Device{3}, "pymodbus");
    const auto frame = [&] {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); });
    };
    frame();
    auto& view = std::get<mb_ui::DeviceViewState>(plugin.view_states.at({"pymodbus", mb_ui::proto::Device{3}}));
    std::vector<std::string> shown;
    const bool served = mb_engine_test::eventually(
        [&] {
            frame();
            shown.clear();
            if (!view.device) return false;
            const auto map = plugin.read_state([](const mb_engine::shared::EngineState& s) {
                const auto* c = s.connection("pymodbus");
                return c && !c->units.empty() ? c->units[0].map : nullptr;
            });
            if (!map) return false;
            const auto& rows = view.device->rows.rows;
            const mb_ui::device::RegisterCells cells{rows, *map, 0, tessel_ui::theme::DARK, true};
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].status.stale()) return false;
                mb_ui::device::GridCell cell;
                mb_ui::device::word_cell(cells, i, mb_ui::device::value_column, cell);
                shown.push_back(cell.text);
            }
            return !shown.empty();
        },
        20s);
    ASSERT_TRUE(served);
    EXPECT_EQ(shown, (std::vector<std::string>{"1000", "1001", "1002", "1003", "1004"}));
    EXPECT_EQ(view.device->rows.plan_text, "1 read · FC03 0+5");
    EXPECT_EQ(view.device->cache.command, "mbpoll -m tcp -p " + std::to_string(port) + " -a 3 -t 4:hex -0 -r 0 -c 5 -1 127.0.0.1")
        << "the copied command reads the same block";
    plugin.shutdown();
}

}  // namespace
