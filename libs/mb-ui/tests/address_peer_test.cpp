// The address page against a real outside server: pymodbus serves unit 250 on loopback TCP, its
// holding registers holding 1000 + their address. A range typed in Modicon notation is read from
// the page through the engine, and the page shows what pymodbus served.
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

TEST(AddressPagePeer, ATypedRangeOfUnit250ReadsWhatPymodbusServes) {
    hvx_test::TempDir dir;
    const mb_ui::plugin::Folders folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"};
    const auto script = dir / "server.py";
    std::ofstream(script) << mb_engine_test::pymodbus_server_script;
    std::uint16_t port = 0;
    const auto server = hvx_test::start_listening({"/usr/bin/python3", script.string(), "tcp", "0", "250"}, port, 15'000);
    ASSERT_NE(port, 0) << "pymodbus listens";
    {
        auto store = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
        mb_engine::ConnectionProfile peer;
        peer.id = "pymodbus";
        peer.name = "pymodbus";
        peer.transport.value = mb_engine::TcpTransport{"127.0.0.1", port, std::nullopt};
        ASSERT_TRUE(store.upsert(peer));
    }
    mb_ui::plugin::ModbusPlugin plugin(folders);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    plugin.set_notation("x");
    tessel_ui::testing::Harness harness{{{1000, 700}}};
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Address{}, "pymodbus");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); };
    const auto frame = [&] {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame(draw);
    };
    frame();
    auto& state = std::get<mb_ui::plugin::AddressViewState>(plugin.view_memory().kept({"pymodbus", mb_ui::proto::Address{}}));
    state.unit = "250";
    state.address = "40001-40003";
    state.count = "3";
    ASSERT_TRUE(harness.click_item("Read", frame));
    std::string shown;
    const bool read = mb_engine_test::eventually([&] {
        frame();
        shown.clear();
        for (const auto& line : harness.text_lines_in(tessel_ui::Rect({0, 0}, {1000, 700}))) shown += line + "\n";
        return shown.find("0x03EA") != std::string::npos;
    });
    EXPECT_TRUE(read) << shown;
    EXPECT_NE(shown.find("unit250·3registers·FC0340001–40003"), std::string::npos) << shown;
    for (const char* row : {"400010x03E8", "400020x03E9", "400030x03EA"})
        EXPECT_NE(shown.find(row), std::string::npos) << row << " in\n" << shown;
    plugin.shutdown();
}

}  // namespace
