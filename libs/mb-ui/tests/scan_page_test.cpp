// The Scan tab's unit-ID scan through the headless harness. Without an engine: Start refuses a wrong
// form with its message and otherwise queues the scan, Stop queues the stop while this tab's scan
// runs, the rows follow the report (configured units and the units that answered), an exception
// that does not count is listed without "Add as device", "Add as device" saves the unit with the
// connection, and a device menu's "Scan address ranges" makes Probe probe that device. Against the
// bench simulator on loopback: a scan started from the page finds exactly the unit it serves, "Add
// as device" adds it, and adding a unit while the scan runs ends the scan.
#include "engine_wakes.hpp"

#include <mb_ui/device/page_state.hpp>
#include <mb_ui/explorer/rows.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/scan/page.hpp>
#include <mb_ui/scan/unit_table.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::engine::Command;
using mb_engine::scanner::UnitFinding;
using mb_engine::scanner::UnitScan;
using mb_engine::shared::EngineState;
namespace proto = mb_ui::proto;

std::vector<halvex::TabKey> opened(const std::vector<halvex::PluginRequest>& requests) {
    std::vector<halvex::TabKey> out;
    for (const auto& r : requests)
        if (const auto* open = std::get_if<halvex::OpenTab>(&r)) out.push_back(open->key);
    return out;
}

struct OfflineScan : ::testing::Test {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin = mb_ui_test::offline_plugin(dir);
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    mb_ui::plugin::ScanViewState state;

    void SetUp() override {
        mb_engine::ConnectionProfile line;
        line.id = "line";
        line.name = "Line";
        line.transport = {mb_engine::TcpTransport{"127.0.0.1", 1502, std::nullopt}};
        line.devices = {{"Pump", "", std::nullopt, true, 2}, {"Boiler", "", std::nullopt, true, 7}};
        ASSERT_TRUE(PluginProbe::store(*plugin).upsert(line));
        mb_engine::model::ConnectionModel c;
        c.profile = line;
        c.state = {mb_engine::conn::ConnState::Connected{}};
        for (const auto& d : line.devices)
            c.units.push_back(mb_engine::model::UnitModel::make(d.name, "", true, d.unit, 1000, std::unexpected(std::string("-"))));
        PluginProbe::idle_state(*plugin).connections.push_back(std::move(c));
    }
    void page(tessel_ui::Ui& ui) {
        mb_ui::plugin::ViewCtx view = plugin->page_ctx();
        mb_ui::scan::show_scan(ui, view, state, "line");
    }
    void frame() {
        harness.frame([&](tessel_ui::Ui& ui) { page(ui); });
    }
    void click(std::string_view id) {
        harness.click(harness.rect(id).centre(), [&](tessel_ui::Ui& ui) { page(ui); });
    }
    std::vector<Command> take_commands() { return std::exchange(PluginProbe::commands(*plugin), {}); }
    void publish(mb_engine::model::ScanState scan) {
        PluginProbe::idle_state(*plugin).scan = std::move(scan);
        ++PluginProbe::idle_state(*plugin).version;
    }
};

mb_engine::model::ScanState scan_of(std::string owner, UnitScan units, std::uint32_t progress, bool running) {
    mb_engine::model::ScanState s;
    s.owner = std::move(owner);
    s.settings = {units};
    s.total = mb_engine::scanner::ScanSettings{units}.total();
    s.progress = progress;
    s.running = running;
    return s;
}

// What the engine records for a scan of first..last: the `answers`, and no reply from every other unit.
std::vector<UnitFinding> findings(std::uint8_t first, std::uint8_t last, const std::vector<UnitFinding>& answers) {
    std::vector<UnitFinding> out;
    for (int unit = first; unit <= last; ++unit) {
        const auto answer = std::ranges::find(answers, unit, &UnitFinding::unit);
        out.push_back(answer != answers.end() ? *answer : UnitFinding{std::uint8_t(unit), 50'000, UnitFinding::NoReply{}});
    }
    return out;
}

// The connection saved with another serial port while its Scan tab stays open: the page names the
// new port's adapter.
TEST_F(OfflineScan, AChangedPortIsLookedUpAgainWithItsTabOpen) {
    auto& transport = PluginProbe::idle_state(*plugin).connections.back().profile.transport;
    transport = {mb_engine::RtuTransport{"/dev/ttyHVXTEST0", {}}};
    frame();
    ASSERT_TRUE(state.adapter.adapter);
    EXPECT_EQ(state.adapter.adapter->device, "ttyHVXTEST0");
    std::get<mb_engine::RtuTransport>(transport.value).path = "/dev/ttyHVXTEST1";
    frame();
    ASSERT_TRUE(state.adapter.adapter);
    EXPECT_EQ(state.adapter.adapter->device, "ttyHVXTEST1");
}

TEST_F(OfflineScan, StartRefusesAWrongFormAndOtherwiseQueuesTheScan) {
    frame();
    frame();
    ASSERT_TRUE(harness.item("Start"));
    EXPECT_FALSE(harness.item("scan-units-error"));
    state.form[1] = "248";
    frame();  // the estimate turns to "—", and the button moves with it
    click("Start");
    EXPECT_TRUE(take_commands().empty()) << "nothing is sent for a wrong form";
    EXPECT_EQ(state.error, "to must be a unit ID from 1 to 247");
    frame();
    EXPECT_TRUE(harness.item("scan-units-error")) << "the notice shows the message";

    state.form = {" +5", "9 ", "50", state.form[3]};
    frame();
    click("Start");
    const auto sent = take_commands();
    ASSERT_EQ(sent.size(), 1u);
    const auto* start = std::get_if<Command::StartScan>(&sent[0].value);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->id, "line");
    EXPECT_EQ(start->request.value, (decltype(start->request.value){UnitScan{5, 9, true, 50}}))
        << "the page's switch starts on: exceptions count";
    EXPECT_FALSE(state.error) << "a valid Start clears the message";
}

TEST_F(OfflineScan, StopIsOfferedWhileThisConnectionsScanRuns) {
    publish(scan_of("other", {1, 247, true, 50}, 3, true));
    frame();
    EXPECT_TRUE(harness.item("Start")) << "another connection's scan is not this tab's";
    EXPECT_TRUE(harness.item("from")->enabled);

    publish(scan_of("line", {1, 247, true, 50}, 3, true));
    frame();
    ASSERT_TRUE(harness.item("Stop"));
    EXPECT_FALSE(harness.item("Start"));
    EXPECT_FALSE(harness.item("from")->enabled) << "the range is fixed while it runs";
    EXPECT_TRUE(harness.item("Exception counts as present")->enabled);
    click("Stop");
    const auto sent = take_commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Command::StopScan>(sent[0].value));
}

TEST_F(OfflineScan, RowsFollowTheReportAndAddAsDeviceSavesTheUnit) {
    auto scan = scan_of("line", {1, 9, true, 50}, 9, false);
    scan.units = findings(1, 9, {UnitFinding{3, 2'400, UnitFinding::Value{0x00E6}}, UnitFinding{7, 1'100, UnitFinding::Value{0x0001}}});
    publish(scan);
    const auto tab = proto::tab_key(proto::Scan{}, "line");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); };
    harness.frame(draw);
    auto& shown = std::get<mb_ui::plugin::ScanViewState>(plugin->view_memory().kept({"line", proto::Scan{}}));
    std::vector<std::pair<int, bool>> rows;
    for (const auto& r : shown.rows) rows.emplace_back(r.finding.unit, r.answered);
    EXPECT_EQ(rows, (std::vector<std::pair<int, bool>>{{2, false}, {3, true}, {7, true}}))
        << "the silent configured unit 2 has its row among the answers; other silent units have none";
    EXPECT_EQ(shown.rows[0].device, "Pump");
    EXPECT_FALSE(shown.rows[1].device);

    // A report of the other kind is not this tool's.
    auto ranges = scan;
    ranges.settings = {mb_engine::scanner::RangeScan{3, 200, 10}};
    publish(ranges);
    harness.frame(draw);
    EXPECT_TRUE(shown.rows.empty());
    publish(scan);
    harness.frame(draw);
    ASSERT_EQ(shown.rows.size(), 3u);
    const std::string guess = shown.rows[1].guess ? shown.rows[1].guess->file : std::string();

    // A save the store refuses adds nothing: the connection stays as its file has it.
    PluginProbe::store(*plugin).save_blocked = "connections.json cannot be read";
    f.requests.clear();
    harness.click(harness.rect("Add as device").centre(), draw);
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*plugin, f.requests));
    EXPECT_EQ(mb_ui_test::toast_titles(f.requests), std::vector<std::string>{"unit 3 not added"});
    ASSERT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("line"));
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*plugin).saved("line")->devices.size(), 2u) << "the refused unit is not kept";
    PluginProbe::store(*plugin).save_blocked.reset();
    harness.frame(draw);

    f.requests.clear();
    harness.click(harness.rect("Add as device").centre(), draw);
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*plugin, f.requests));
    const auto* saved = mb_ui_test::PluginProbe::store(*plugin).saved("line");
    ASSERT_TRUE(saved);
    std::vector<std::pair<int, std::string>> devices;
    for (const auto& d : saved->devices) devices.emplace_back(d.unit, d.name);
    EXPECT_EQ(devices, (std::vector<std::pair<int, std::string>>{{2, "Pump"}, {3, "Unit 3"}, {7, "Boiler"}}))
        << "the new device sits in unit order";
    EXPECT_EQ(saved->devices[1].map_file, guess);
    EXPECT_FALSE(saved->devices[1].interval_ms) << "it polls at the connection's interval";
    EXPECT_TRUE(saved->devices[1].enabled);
    EXPECT_EQ(mb_ui_test::toast_titles(f.requests), std::vector<std::string>{"unit 3 added"});
    EXPECT_EQ(opened(f.requests), std::vector<halvex::TabKey>{proto::tab_key(proto::Device{3}, "line")});
    const auto reread = mb_ui::store::ConnectionStore::load(mb_ui_test::PluginProbe::store(*plugin).data_dir, mb_ui_test::PluginProbe::store(*plugin).maps_dir, mb_ui_test::PluginProbe::store(*plugin).recordings_dir);
    const auto on_disk = std::find_if(reread.connections.begin(), reread.connections.end(), [](const auto& c) { return c.id == "line"; });
    ASSERT_NE(on_disk, reread.connections.end());
    EXPECT_EQ(on_disk->devices, saved->devices) << "the connection file holds the new device";

    f.requests.clear();
    harness.click(harness.rect("Open").centre(), draw);
    EXPECT_EQ(opened(f.requests), std::vector<halvex::TabKey>{proto::tab_key(proto::Device{2}, "line")});
    EXPECT_TRUE(mb_ui_test::toast_titles(f.requests).empty());
}

TEST_F(OfflineScan, WithoutAReportThePageSaysNoScanYet) {
    frame();
    EXPECT_TRUE(state.rows.empty());
    auto silent = scan_of("line", {8, 9, false, 50}, 2, false);
    silent.units = findings(8, 9, {});
    publish(silent);
    frame();
    EXPECT_TRUE(state.rows.empty()) << "no unit answered, and no configured unit lies in the range";
    EXPECT_TRUE(state.rows_key.has_value());
}

// Unit 4 answers exception 02 and is no device of the connection: with the switch off at the start
// it is listed as not counted and cannot be added; a scan started with the switch on offers it. The
// configured unit 2 that did not answer is listed with its timeout either way.
TEST_F(OfflineScan, AnExceptionThatDoesNotCountIsListedWithoutAddAsDevice) {
    const auto answers = std::vector<UnitFinding>{UnitFinding{4, 1'300, UnitFinding::Exception{2}}};
    for (bool counts : {false, true}) {
        SCOPED_TRACE(counts);
        auto scan = scan_of("line", {1, 5, counts, 80}, 5, false);
        scan.units = findings(1, 5, answers);
        publish(scan);
        state.exception_counts = !counts;  // the switch moved since: the report's flag holds
        frame();
        std::vector<std::pair<int, std::string>> rows;
        for (const auto& r : state.rows) rows.emplace_back(r.finding.unit, mb_ui::scan::reply_text(r, counts));
        EXPECT_EQ(rows, (std::vector<std::pair<int, std::string>>{
                            {2, "timeout"}, {4, counts ? "exception 02 \u2192 present" : "exception 02 \u00b7 not counted"}}));
        EXPECT_TRUE(harness.item("Open")) << "the configured unit";
        EXPECT_EQ(harness.item("Add as device").has_value(), counts);
    }
}

// "Scan address ranges" from a device's explorer menu opens the Scan tab on the address-range tool
// with that device chosen: Probe probes it, not the connection's first device.
TEST_F(OfflineScan, ScanAddressRangesFromADevicesMenuProbesThatDevice) {
    std::vector<halvex::PluginRequest> requests;
    mb_ui::explorer::apply(plugin->page_ctx(), requests, {mb_ui::explorer::ExplorerAction::ScanRanges{"line", 7}});
    EXPECT_EQ(opened(requests), std::vector<halvex::TabKey>{proto::tab_key(proto::Scan{}, "line")});
    state = std::get<mb_ui::plugin::ScanViewState>(plugin->view_memory().kept({"line", proto::Scan{}}));  // the tab's state as left
    EXPECT_EQ(state.tool, mb_ui::plugin::ScanTool::AddressRanges);
    frame();
    click("Probe");
    const auto sent = take_commands();
    ASSERT_EQ(sent.size(), 1u);
    const auto* start = std::get_if<Command::StartScan>(&sent[0].value);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->id, "line");
    const auto* ranges = std::get_if<mb_engine::scanner::RangeScan>(&start->request.value);
    ASSERT_TRUE(ranges);
    EXPECT_EQ(int(ranges->unit), 7) << "the Boiler, second of the connection's devices";
}

// The device page's own "Scan address ranges" does the same for its device.
TEST_F(OfflineScan, ScanAddressRangesFromADevicePageProbesThatDevice) {
    const proto::Device unit{7};
    const auto tab = proto::tab_key(unit, "line");
    const auto draw = [&](tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); };
    harness.frame(draw);
    auto& device = std::get<mb_ui::plugin::DeviceViewState>(plugin->view_memory().kept({"line", unit}));
    ASSERT_TRUE(device.device);
    device.device->open_scan = true;  // what the page's "Scan address ranges" row asks for
    harness.frame(draw);
    ASSERT_TRUE(plugin->view_memory().keeps({"line", proto::Scan{}}));
    const auto& scan = std::get<mb_ui::plugin::ScanViewState>(plugin->view_memory().kept({"line", proto::Scan{}}));
    EXPECT_EQ(scan.tool, mb_ui::plugin::ScanTool::AddressRanges);
    EXPECT_EQ(scan.probe.device_index, 1u) << "the Boiler, unit 7";
}

// The seeded bench simulator serves unit 10 behind TCP on loopback; its client connection keeps no
// device, so the unit a scan finds is a new one. Each test starts with the client's Scan tab open
// and the simulator serving.
struct ScanPageEndToEnd : ::testing::Test {
    hvx_test::TempDir dir;
    std::optional<mb_ui::plugin::ModbusPlugin> plugin;
    mb_ui_test::Wakes wakes;
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    const halvex::TabKey tab = proto::tab_key(proto::Scan{}, "simulator-client");
    mb_ui::plugin::ScanViewState* state = nullptr;

    void SetUp() override {
        const auto folders = mb_ui_test::folders_in(dir);
        ASSERT_TRUE(mb_ui_test::seed_bench_pair(folders, [](mb_ui::store::ConnectionStore& s) { s.connections[1].devices.clear(); }));
        plugin.emplace(folders);
        ASSERT_TRUE(mb_ui_test::PluginProbe::engine(*plugin).running());
        mb_ui_test::PluginProbe::host(*plugin).set_window_repaint(wakes.handle());
        frame();
        state = &std::get<mb_ui::plugin::ScanViewState>(plugin->view_memory().kept({"simulator-client", proto::Scan{}}));
        const auto serving = [&] {
            return mb_ui_test::PluginProbe::engine(*plugin).read_state([](const EngineState& s) {
                return std::any_of(s.simulators.begin(), s.simulators.end(), [](const auto& sim) { return sim.running; });
            });
        };
        ASSERT_TRUE(wakes.until([&] {
            frame();
            return serving() && harness.item("Start");
        })) << "opening the tab connects the client and starts the simulator it points at";
    }
    void TearDown() override {
        if (plugin) plugin->shutdown();
    }
    void draw(tessel_ui::Ui& ui) { plugin->show_tab(f.ctx, tab, ui); }
    void frame() {
        plugin->tick(f.ctx, harness.ctx());
        harness.frame([&](tessel_ui::Ui& ui) { draw(ui); });
    }
    void click(std::string_view id) {
        harness.click(harness.rect(id).centre(), [&](tessel_ui::Ui& ui) { draw(ui); });
    }
};

TEST_F(ScanPageEndToEnd, AScanFromThePageFindsTheSimulatedUnitAndAddsIt) {
    state->form = {"1", "12", "50", state->form[3]};
    click("Start");
    const auto finished = [&] {
        return mb_ui_test::PluginProbe::engine(*plugin).read_state([](const EngineState& s) {
            return s.scan && s.scan->owner == "simulator-client" && !s.scan->running && s.scan->progress == 12;
        });
    };
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return finished();
    })) << "the scan runs to its end";
    frame();
    std::vector<int> found;
    for (const auto& r : state->rows) found.push_back(r.finding.unit);
    EXPECT_EQ(found, std::vector<int>{10}) << "exactly the served unit";
    ASSERT_EQ(state->rows.size(), 1u);
    EXPECT_TRUE(state->rows[0].answered);
    EXPECT_FALSE(state->rows[0].device);
    const std::string guess = state->rows[0].guess ? state->rows[0].guess->file : std::string();

    f.requests.clear();
    click("Add as device");
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*plugin, f.requests));
    const auto* saved = mb_ui_test::PluginProbe::store(*plugin).saved("simulator-client");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->devices.size(), 1u);
    EXPECT_EQ(saved->devices[0].unit, 10);
    EXPECT_EQ(saved->devices[0].name, "Unit 10");
    EXPECT_EQ(saved->devices[0].map_file, guess);
    EXPECT_EQ(mb_ui_test::toast_titles(f.requests), std::vector<std::string>{"unit 10 added"});
    EXPECT_EQ(opened(f.requests), std::vector<halvex::TabKey>{proto::tab_key(proto::Device{10}, "simulator-client")});
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return mb_ui_test::PluginProbe::engine(*plugin).read_state([](const EngineState& s) {
            const auto* c = s.connection("simulator-client");
            return c && c->units.size() == 1 && c->units[0].unit == 10;
        });
    })) << "the engine polls the added unit";
}

// Adding a unit saves the connection again, which restarts its task in the engine: the scan that
// was running ends with the old task, and the page offers Start again.
TEST_F(ScanPageEndToEnd, AddingAUnitWhileTheScanRunsEndsTheScan) {
    state->form = {"1", "247", "50", state->form[3]};
    click("Start");
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return harness.item("Add as device").has_value();
    })) << "unit 10 answers";
    ASSERT_TRUE(harness.item("Stop")) << "the scan goes on past unit 10";
    click("Add as device");
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*plugin, f.requests));
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return harness.item("Start").has_value();
    })) << "the page still shows the scan running";
    EXPECT_FALSE(mb_ui_test::PluginProbe::engine(*plugin).read_state([](const EngineState& s) { return s.scan && s.scan->running; }));
}

}  // namespace
