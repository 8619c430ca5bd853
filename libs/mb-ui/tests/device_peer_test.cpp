// The device page against a real outside server: a pymodbus TCP server started by the test serves
// holding registers 0..99 holding 1000 + their address; a saved Modbus TCP connection with a map
// of five of them polls it through the engine, and the register table's cells show what it serves.
// A second server fills its registers with pymodbus's own payload encoder, in every word order and
// most value types, and the table shows the values pymodbus put there.
#include <mb_engine_test/peers.hpp>

#include <mb_ui/device/cells.hpp>
#include <mb_ui/device/page_state.hpp>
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

// The register table's value cells of device `unit` on connection "pymodbus" once every row has a
// fresh reading; empty when that does not happen in time.
std::vector<std::string> shown_values(mb_ui::plugin::ModbusPlugin& plugin, tessel_ui::testing::Harness& harness,
                                      halvex_test::CtxFixture& f, std::uint8_t unit) {
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Device{unit}, "pymodbus");
    const auto frame = [&] {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); });
    };
    frame();
    auto& view = std::get<mb_ui::plugin::DeviceViewState>(plugin.view_memory().kept({"pymodbus", mb_ui::proto::Device{unit}}));
    std::vector<std::string> shown;
    const bool served = mb_engine_test::eventually(
        [&] {
            frame();
            shown.clear();
            if (!view.device) return false;
            const auto map = mb_ui_test::PluginProbe::engine(plugin).read_state([](const mb_engine::shared::EngineState& s) {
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
    if (!served) shown.clear();
    return shown;
}

// "<port>": unit 1 of a pymodbus TCP server whose holding registers pymodbus's BinaryPayloadBuilder
// filled, one value after the other from address 0: -123456 as int32 and 3.25 as float32 in the
// orders ABCD, CDAB, BADC, DCBA (pymodbus: byte order, word order big or little), then 0x1234, the
// string "HELLO12" (four registers), 2345, -50, -1.5e10 as float64 ABCD, -9000000000 as int64 with
// the words reversed and 4000000000 as uint32 with the words reversed.
const std::string pymodbus_payload_script = std::string(mb_engine_test::pymodbus_serve_tcp) + R"(
import logging, sys
logging.disable(logging.CRITICAL)
from pymodbus.constants import Endian
from pymodbus.datastore import ModbusSequentialDataBlock, ModbusSlaveContext, ModbusServerContext
from pymodbus.payload import BinaryPayloadBuilder
orders = {"ABCD": (Endian.Big, Endian.Big), "CDAB": (Endian.Big, Endian.Little),
          "BADC": (Endian.Little, Endian.Big), "DCBA": (Endian.Little, Endian.Little)}
def words(kind, value, order="ABCD"):
    b = BinaryPayloadBuilder(byteorder=orders[order][0], wordorder=orders[order][1])
    getattr(b, "add_" + kind)(value)
    return b.to_registers()
hr = []
for o in orders: hr += words("32bit_int", -123456, o)
for o in orders: hr += words("32bit_float", 3.25, o)
hr += [0x1234] + words("string", "HELLO12") + [2345] + words("16bit_int", -50)
hr += words("64bit_float", -1.5e10) + words("64bit_int", -9000000000, "CDAB") + words("32bit_uint", 4000000000, "CDAB")
slave = ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, hr + [0] * 16), zero_mode=True)
serve_tcp(ModbusServerContext(slaves={1: slave}, single=False), int(sys.argv[1]))
)";

// The register map of those values, in the same order.
constexpr const char* pymodbus_payload_map = R"({"schema": 1, "title": "pymodbus payload", "registers": [
  {"address": 0, "name": "i32_abcd", "type": "int32"},
  {"address": 2, "name": "i32_cdab", "type": "int32", "order": "CDAB"},
  {"address": 4, "name": "i32_badc", "type": "int32", "order": "BADC"},
  {"address": 6, "name": "i32_dcba", "type": "int32", "order": "DCBA"},
  {"address": 8, "name": "f32_abcd", "type": "float32"},
  {"address": 10, "name": "f32_cdab", "type": "float32", "order": "CDAB"},
  {"address": 12, "name": "f32_badc", "type": "float32", "order": "BADC"},
  {"address": 14, "name": "f32_dcba", "type": "float32", "order": "DCBA"},
  {"address": 16, "name": "bcd", "type": "bcd16"},
  {"address": 17, "name": "text", "type": "ascii:7"},
  {"address": 21, "name": "tenths", "type": "uint16", "scale": {"div": 10}},
  {"address": 22, "name": "signed", "type": "int16", "scale": {"mul": 0.1}},
  {"address": 23, "name": "f64", "type": "float64"},
  {"address": 27, "name": "i64_cdab", "type": "int64", "order": "CDAB"},
  {"address": 31, "name": "u32_cdab", "type": "uint32", "order": "CDAB"}]})";

TEST(DevicePagePeer, TheRegisterTableShowsWhatPymodbusServes) {
    hvx_test::TempDir dir;
    const mb_ui::plugin::Folders folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
    const auto script = dir / "server.py";
    std::ofstream(script) << mb_engine_test::pymodbus_server_script;
    std::uint16_t port = 0;
    const auto server = hvx_test::start_listening({"/usr/bin/python3", script.string(), "tcp", "0", "3"}, port, 15'000);
    ASSERT_NE(port, 0) << "pymodbus listens";

    {
        auto store = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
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
    mb_ui::plugin::ModbusPlugin plugin(folders);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    const std::vector<std::string> shown = shown_values(plugin, harness, f, 3);
    const auto& view = std::get<mb_ui::plugin::DeviceViewState>(plugin.view_memory().kept({"pymodbus", mb_ui::proto::Device{3}}));
    ASSERT_TRUE(view.device);
    EXPECT_EQ(shown, (std::vector<std::string>{"1000", "1001", "1002", "1003", "1004"}));
    EXPECT_EQ(view.device->rows.plan_text, "1 read · FC03 0+5");
    EXPECT_EQ(view.device->cache.command, "mbpoll -m tcp -p " + std::to_string(port) + " -a 3 -t 4:hex -0 -r 0 -c 5 -1 127.0.0.1")
        << "the copied command reads the same block";
    plugin.shutdown();
}

TEST(DevicePagePeer, ValuesPymodbusEncodedInEveryWordOrderShowAsPymodbusMeantThem) {
    hvx_test::TempDir dir;
    const mb_ui::plugin::Folders folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
    const auto script = dir / "payload.py";
    std::ofstream(script) << pymodbus_payload_script;
    std::uint16_t port = 0;
    const auto server = hvx_test::start_listening({"/usr/bin/python3", script.string(), "0"}, port, 15'000);
    ASSERT_NE(port, 0) << "pymodbus listens";
    {
        auto store = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
        std::ofstream(folders.maps / "payload.mbmap.json") << pymodbus_payload_map;
        mb_engine::ConnectionProfile peer;
        peer.id = "pymodbus";
        peer.name = "pymodbus";
        peer.transport.value = mb_engine::TcpTransport{"127.0.0.1", port, std::nullopt};
        peer.devices = {{"payload", "payload.mbmap.json", 250, true, 1}};
        ASSERT_TRUE(store.upsert(peer));
    }
    mb_ui::plugin::ModbusPlugin plugin(folders);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    EXPECT_EQ(shown_values(plugin, harness, f, 1),
              (std::vector<std::string>{"-123456", "-123456", "-123456", "-123456", "3.25", "3.25", "3.25", "3.25", "1234",
                                        "HELLO12", "234.5", "-5.0", "-15000000000", "-9000000000", "4000000000"}));
    plugin.shutdown();
}

}  // namespace
