// The address-range probe view in the headless harness: what it shows for a connection without
// devices, for a report of another unit and for a unit in back-off; the Probe button's command;
// "Add to map" on a real map file in the maps folder; and a probe against the bench simulator on
// loopback that finds exactly the ranges the simulator serves.
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/scan/probe_model.hpp>
#include <mb_ui/scan/probe_view.hpp>
#include <mb_ui/store/connection_store.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include "engine_wakes.hpp"
#include "probe_support.hpp"

using mb_ui_test::PluginProbe;

namespace {

using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_engine::engine::Command;
using mb_engine::model::UnitStatus;
using mb_engine::scanner::RangeHit;
using mb_engine::scanner::RangeScan;
using mb_engine::scanner::ScanSettings;
using mb_engine::shared::EngineState;
namespace ranges = mb_ui::scan::ranges;

using mb_ui_test::map_register;

// An unreadable file and text that is not a valid map both come back as nullopt, so the caller
// needs a single check before it looks at the registers.
std::optional<mb_core::Map> read_map(const std::filesystem::path& file) {
    auto text = hvx_core::read_file(file);
    if (!text) return std::nullopt;
    auto map = mb_core::Map::from_json(*text);
    return map ? std::optional(std::move(*map)) : std::nullopt;
}

// Keeps queue order and skips each command that is not a StartScan for this connection, as well as
// a StartScan whose request is of another kind. Comparing the returned list with an expected one
// therefore also proves that no second range scan was queued.
std::vector<RangeScan> range_scans(const std::vector<Command>& commands, std::string_view connection) {
    std::vector<RangeScan> out;
    for (const auto& c : commands)
        if (const auto* start = std::get_if<Command::StartScan>(&c.value); start && start->id == connection)
            if (const auto* r = std::get_if<RangeScan>(&start->request.value)) out.push_back(*r);
    return out;
}

// A plug-in without an engine: the test writes the engine's state by hand.
struct ProbeView : ::testing::Test {
    // Declared before the plug-in because the plug-in is built from it. Members are destroyed in
    // reverse order, so the folder also outlives the plug-in that keeps its files there.
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin = mb_ui_test::offline_plugin(dir);
    tessel_ui::testing::Harness harness{{{1280, 800}}};
    mb_ui::plugin::ProbeViewState state;

    // Two units cover both sides of "Add to map": unit 3 names a map file, unit 4 has an empty
    // file name. The saved map occupies three addresses of the range the later tests report: the
    // F32 at 100 takes 100 and 101, the U16 takes 105.
    void SetUp() override {
        mb_engine::model::ConnectionModel c;
        c.profile.id = "line-1";
        c.profile.timeout_ms = 250;
        c.units.push_back(mb_engine::model::UnitModel::make("meter", "meter.mbmap.json", true, 3, 1000, std::unexpected(std::string("-"))));
        c.units.push_back(mb_engine::model::UnitModel::make("drive", "", true, 4, 1000, std::unexpected(std::string("-"))));
        PluginProbe::idle_state(*plugin).connections.push_back(std::move(c));
        mb_core::Map meter;
        meter.title = "Meter";
        meter.registers = {map_register(RegisterKind::Holding, 100, ValueType::F32, "power"), map_register(RegisterKind::Holding, 105, ValueType::U16, "status")};
        ASSERT_TRUE(mb_ui::store::save_map_file(PluginProbe::store(*plugin), "meter.mbmap.json", meter));
    }
    // Refers into the idle state's connection list, so changes made through it are what the next
    // frame draws. It is looked up on each call, which avoids holding a reference across a change
    // to that list.
    mb_engine::model::ConnectionModel& conn() { return PluginProbe::idle_state(*plugin).connections.front(); }
    // Replaces the whole scan state, so an earlier report never mixes with a later one. The unit
    // travels inside the settings and the connection in the owner; the view compares both with
    // what it is showing.
    void report(std::uint8_t unit, std::vector<RangeHit> found, std::string owner = "line-1") {
        mb_engine::model::ScanState scan;
        scan.owner = std::move(owner);
        scan.settings = ScanSettings{RangeScan{unit, ranges::probe_span, 10}};
        scan.ranges = std::move(found);
        PluginProbe::idle_state(*plugin).scan = std::move(scan);
    }
    void draw(tessel_ui::Ui& ui) {
        mb_ui::plugin::ViewCtx view = plugin->page_ctx();
        ranges::show_probe(ui, view, state, "line-1");
    }
    void frame() {
        harness.frame([&](tessel_ui::Ui& ui) { draw(ui); });
    }
    void click(ImVec2 at) {
        harness.click(at, [&](tessel_ui::Ui& ui) { draw(ui); });
    }
    // The middle of the last column ("Add to map") of a findings row.
    ImVec2 add_button(std::size_t row) {
        // The grid must have been drawn by an earlier frame, because its rectangle comes from the
        // harness. The x lies 110 points left of the right edge. The y skips the header and then
        // goes to the middle of the row: row 1 is one and a half row heights below the header.
        const auto grid = harness.rect("scan-ranges");
        return {grid.max.x - 140 + 30,
                grid.min.y + tessel_ui::widgets::grid_header_height + (float(row) + 0.5f) * tessel_ui::widgets::grid_row_height};
    }
    bool shows_findings() { return harness.item("scan-ranges").has_value(); }
};

TEST_F(ProbeView, WithoutDevicesThereIsNothingToProbe) {
    conn().units.clear();
    frame();
    EXPECT_FALSE(harness.item("Probe")) << "no header band";
    EXPECT_FALSE(shows_findings());
}

// Each step changes one condition and draws again. Findings appear only when the report's owner
// and unit both match the view and the unit is not in back-off.
TEST_F(ProbeView, OnlyAReportOfTheChosenUnitIsShown) {
    frame();
    EXPECT_TRUE(harness.item("Probe"));
    EXPECT_FALSE(shows_findings()) << "no probe yet";
    report(4, {{RegisterKind::Holding, std::nullopt, 0, 9}});
    frame();
    EXPECT_FALSE(shows_findings()) << "a probe of another unit";
    report(3, {{RegisterKind::Holding, std::nullopt, 0, 9}}, "line-2");
    frame();
    EXPECT_FALSE(shows_findings()) << "a probe on another connection";
    // An empty list of hits is still a report. The table has to appear here, or a finished probe
    // without answers would look the same as no probe at all.
    report(3, {});
    frame();
    EXPECT_TRUE(shows_findings()) << "a probe just taken, nothing answered yet";
    // The matching report for unit 3 is still in place, so the changed status alone is what hides
    // the table.
    conn().units[0].status = {UnitStatus::NotAnswering{4, 0}};
    frame();
    EXPECT_FALSE(shows_findings()) << "a unit in back-off shows why it is not probed";
    EXPECT_TRUE(harness.item("Probe")) << "but can still be probed";
}

TEST_F(ProbeView, ProbeSendsTheRangeScanOfTheChosenDevice) {
    // The fixture has two devices, so 7 is out of range. Drawing a frame writes the corrected
    // index 0 back into the state; the command below then asks for unit 3.
    state.device_index = 7;  // past the list: the first device
    frame();
    EXPECT_EQ(state.device_index, 0u);
    ASSERT_TRUE(harness.item("Probe"));
    EXPECT_EQ(harness.item("Probe")->sense, tessel_ui::Sense::Click);
    click(harness.rect("Probe").centre());
    // Reads as unit 3, a span of 200 addresses and blocks of 10, the block size a fresh view state
    // starts with.
    EXPECT_EQ(range_scans(mb_ui_test::PluginProbe::engine(*plugin).commands(), "line-1"), (std::vector<RangeScan>{{3, 200, 10}}));

    // Emptying the queue before each step keeps the previous click's scan out of the next
    // comparison.
    PluginProbe::commands(*plugin).clear();
    state.device_index = 1;
    // Blanks around the number, a plus sign and a leading zero are all accepted, so this text
    // gives blocks of 25.
    state.block_text = " +025 ";
    frame();
    click(harness.rect("Probe").centre());
    EXPECT_EQ(range_scans(mb_ui_test::PluginProbe::engine(*plugin).commands(), "line-1"), (std::vector<RangeScan>{{4, 200, 25}}));

    PluginProbe::commands(*plugin).clear();
    // One Modbus read carries at most 125 registers, and 126 is one more. The button then senses
    // hovering only, and clicking it must leave the queue empty.
    state.block_text = "126";
    frame();
    EXPECT_EQ(harness.item("Probe")->sense, tessel_ui::Sense::Hover) << "an invalid block size disables Probe";
    click(harness.rect("Probe").centre());
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(*plugin).commands().empty());
}

// A device removed from the connection moves the others up the list: the picker stays on the unit
// it showed, or goes to the first device when that one was removed.
TEST_F(ProbeView, ARemovedDeviceLeavesThePickedUnitPicked) {
    struct Case {
        std::uint8_t removed;
        std::uint8_t probed;  // the unit Probe asks for afterwards
    };
    // A copy, because each case erases from the live list and the next one has to start from the
    // full list again.
    const auto units = conn().units;
    // A picker that merely kept index 1 would fail both cases. Removing unit 3 leaves units 4 and
    // 5, removing unit 4 leaves 3 and 5, and index 1 is the valve, unit 5, each time. The expected
    // answers are 4, which moved to index 0, and 3, the first device.
    for (const auto& c : {Case{3, 4}, Case{4, 3}}) {
        SCOPED_TRACE(int(c.removed));
        conn().units = units;
        conn().units.push_back(mb_engine::model::UnitModel::make("valve", "", true, 5, 1000, std::unexpected(std::string("-"))));
        // Resets everything the view remembered in the previous case, not just the index.
        state = {};
        state.device_index = 1;  // the drive, unit 4
        // This frame has to come before the removal: it is where the view learns that index 1
        // means unit 4. Without it there would be no picked unit to follow.
        frame();
        std::erase_if(conn().units, [&](const auto& u) { return u.unit == c.removed; });
        frame();
        PluginProbe::commands(*plugin).clear();
        click(harness.rect("Probe").centre());
        EXPECT_EQ(range_scans(mb_ui_test::PluginProbe::engine(*plugin).commands(), "line-1"), (std::vector<RangeScan>{{c.probed, 200, 10}}));
    }
}

TEST_F(ProbeView, AddToMapWritesTheMissingRegistersIntoTheMapFile) {
    // Of the 20 addresses 100 to 119 the map already covers 100, 101 and 105, which leaves the 17
    // named in the toast. The coil hit carries an exception code and is there as a second finding
    // that the click on row 0 must not touch.
    report(3, {{RegisterKind::Holding, std::nullopt, 100, 119}, {RegisterKind::Coil, 2, 0, 199}});
    frame();
    ASSERT_TRUE(shows_findings());
    click(add_button(0));
    // The save has to be settled before the toast and the file are looked at, since both are its
    // results.
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*plugin));
    ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast());
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "Added 17 registers to the map");
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->body, "meter.mbmap.json · Holding registers 100–119");
    const auto written = read_map(mb_ui_test::PluginProbe::store(*plugin).maps_dir / "meter.mbmap.json");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->title, "Meter") << "the rest of the map is kept";
    // The 2 registers the map had plus the 17 added ones.
    ASSERT_EQ(written->registers.size(), 19u);
    EXPECT_EQ(written->registers[0].name, "power");
    // The F32 "power" covers 100 and 101, so 102 is the first address to be filled in. It comes
    // before "status" at 105, which shows that new registers are not simply appended to the end.
    EXPECT_EQ(written->registers[1].name, "reg_102");
    EXPECT_EQ(ranges::missing_count(&*written, RegisterKind::Holding, 100, 119), 0u);
    // Searches the whole queue instead of expecting one position, so other commands around the
    // reload do not matter.
    const bool reloads = std::any_of(mb_ui_test::PluginProbe::engine(*plugin).commands().begin(), mb_ui_test::PluginProbe::engine(*plugin).commands().end(), [](const Command& c) {
        const auto* reload = std::get_if<Command::ReloadMap>(&c.value);
        return reload && reload->file == "meter.mbmap.json";
    });
    EXPECT_TRUE(reloads) << "the engine loads the new map";

    // The next frame counts against the new map: the row is in the map and has no button left.
    plugin->page_ctx().sink.toast_slot().reset();
    frame();
    click(add_button(0));
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*plugin));
    // The slot was emptied before this click, so a toast here could only come from a second,
    // unwanted addition.
    EXPECT_FALSE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast());
}

TEST_F(ProbeView, AddToMapOfADeviceWithoutAMap) {
    // Index 1 is the drive, whose map file name is empty. The toast is there right after the
    // click, with no save to settle, because there is no file to write.
    state.device_index = 1;
    report(4, {{RegisterKind::Input, std::nullopt, 7, 7}});
    frame();
    // Input registers come second in the table, after the holding registers' "nothing answers".
    click(add_button(1));
    ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast());
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "No map to add to");
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->body, "");
}

TEST_F(ProbeView, AMapFileThatCannotBeWrittenLeavesTheMapAsItWas) {
    report(3, {{RegisterKind::Holding, std::nullopt, 100, 119}});
    frame();
    // Done after the first frame, so the row and its button were drawn while the map was still in
    // order. A directory that bears the file's name keeps the new content from being written
    // there.
    std::filesystem::remove_all(mb_ui_test::PluginProbe::store(*plugin).maps_dir);
    std::filesystem::create_directories(mb_ui_test::PluginProbe::store(*plugin).maps_dir / "meter.mbmap.json");  // a folder in its place
    click(add_button(0));
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*plugin));
    ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast());
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->title, "Could not save the map");
    EXPECT_TRUE(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().toast()->body.starts_with("meter.mbmap.json: "));
    // The std::get also checks that the store still holds a loaded map for this file, as it throws
    // for any other alternative. Two registers mean that the 17 additions were not kept in memory
    // after the failed write.
    const auto& held = std::get<std::shared_ptr<const mb_core::Map>>(mb_ui_test::PluginProbe::store(*plugin).maps.at("meter.mbmap.json"));
    EXPECT_EQ(held->registers.size(), 2u);
}

// The bench simulator serves holding registers 0–19, input registers 10–29 and coils 0–9 of unit 7
// on loopback TCP; a client connection probes it in blocks of 10.
struct ProbeBench : ::testing::Test {
    hvx_test::TempDir dir;
    // Optional because the plug-in can only be built once SetUp has written the map and the
    // connections into its folders.
    std::optional<mb_ui::plugin::ModbusPlugin> plugin;
    mb_ui_test::Wakes wakes;
    tessel_ui::testing::Harness harness{{{1280, 800}}};
    halvex_test::CtxFixture f;
    mb_ui::plugin::ProbeViewState state;

    void SetUp() override {
        const auto folders = mb_ui_test::folders_in(dir);
        {
            // This store lives in its own block and is gone before the plug-in opens the same
            // folders. The order is map first, then connections, then plug-in, since both
            // connections name the map file.
            auto store = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
            mb_core::Map served;
            served.title = "Probe bench";
            for (std::uint16_t a = 0; a < 20; ++a) served.registers.push_back(map_register(RegisterKind::Holding, a, ValueType::U16, "h" + std::to_string(a)));
            for (std::uint16_t a = 10; a < 30; ++a) served.registers.push_back(map_register(RegisterKind::Input, a, ValueType::U16, "i" + std::to_string(a)));
            for (std::uint16_t a = 0; a < 10; ++a) served.registers.push_back(map_register(RegisterKind::Coil, a, ValueType::Bool, "c" + std::to_string(a)));
            ASSERT_TRUE(mb_ui::store::save_map_file(store, "probe-bench.mbmap.json", served));
            // One port number goes into both profiles: the simulator binds it and the client dials
            // it. Unit 7 likewise appears on both sides, or the client would ask for a unit that
            // the simulator does not serve.
            const std::uint16_t port = hvx_test::reserved_tcp_port();
            mb_engine::ConnectionProfile sim;
            sim.id = "bench";
            sim.name = "Bench";
            sim.transport = {mb_engine::SimulatorTransport{"probe-bench.mbmap.json", 7, "127.0.0.1:" + std::to_string(port), false, std::nullopt}};
            mb_engine::ConnectionProfile client;
            client.id = "bench-client";
            client.name = "Bench client";
            mb_engine::TcpTransport tcp;
            tcp.host = "127.0.0.1";
            tcp.port = port;
            client.transport = {tcp};
            client.devices.push_back({"plant", "probe-bench.mbmap.json", std::nullopt, true, 7});
            store.connections = {sim, client};
            ASSERT_TRUE(store.save());
        }
        plugin.emplace(folders);
        ASSERT_TRUE(mb_ui_test::PluginProbe::engine(*plugin).running());
        // Has to be set before the waiting starts: wakes.until below relies on the engine's
        // repaint requests reaching this handle.
        mb_ui_test::PluginProbe::host(*plugin).set_window_repaint(wakes.handle());
        plugin->tick(f.ctx, harness.ctx());
        // Showing the client's bus tab once is what gets the connection going; nothing here queues
        // a start by hand.
        harness.frame([&](tessel_ui::Ui& ui) {
            plugin->show_tab(f.ctx, mb_ui::proto::tab_key(mb_ui::proto::Bus{}, "bench-client"), ui);
        });
        ASSERT_TRUE(wakes.until([&] { return connected(); })) << "the client reaches the simulator";
    }
    // GoogleTest runs TearDown even when an assertion in SetUp failed, and then the plug-in may
    // not exist yet.
    void TearDown() override {
        if (plugin) plugin->shutdown();
    }
    // The connection may not be in the engine's state yet; that counts as not connected, so this
    // can be polled from the start.
    bool connected() {
        return mb_ui_test::PluginProbe::engine(*plugin).read_state([](const EngineState& s) {
            const auto* c = s.connection("bench-client");
            return c && std::holds_alternative<mb_engine::conn::ConnState::Connected>(c->state.value);
        });
    }
    void draw(tessel_ui::Ui& ui) {
        mb_ui::plugin::ViewCtx view = plugin->page_ctx();
        ranges::show_probe(ui, view, state, "bench-client");
    }
};

TEST_F(ProbeBench, TheProbeFindsExactlyTheServedRanges) {
    harness.frame([&](tessel_ui::Ui& ui) { draw(ui); });
    ASSERT_TRUE(harness.item("Probe"));
    harness.click(harness.rect("Probe").centre(), [&](tessel_ui::Ui& ui) { draw(ui); });
    // The queue has to be read before the next line, which hands the commands over to the engine.
    ASSERT_EQ(range_scans(mb_ui_test::PluginProbe::engine(*plugin).commands(), "bench-client").size(), 1u);
    mb_ui::plugin::link_local_simulator(*plugin);
    // The owner is checked along with the progress so that only this connection's scan counts, and
    // a scan that stopped early does not pass, because its progress stays below the total.
    const auto done = [&] {
        return mb_ui_test::PluginProbe::engine(*plugin).read_state([](const EngineState& s) {
            return s.scan && s.scan->owner == "bench-client" && !s.scan->running && s.scan->progress == s.scan->total;
        });
    };
    ASSERT_TRUE(wakes.until(done)) << "the probe runs to its end";
    // The lambda returns a copy of the ranges, so they can be used after read_state has returned.
    const auto found = mb_ui_test::PluginProbe::engine(*plugin).read_state([](const EngineState& s) { return s.scan->ranges; });
    std::vector<RangeHit> answered;
    for (const auto& r : found)
        if (!r.exception) answered.push_back(r);
    // The order counts in this comparison. Reading in blocks of 10 takes at least two requests for
    // holding registers 0 to 19, yet they have to come out as one range, and likewise for the
    // input registers 10 to 29.
    const std::vector<RangeHit> served{{RegisterKind::Coil, std::nullopt, 0, 9},
                                       {RegisterKind::Holding, std::nullopt, 0, 19},
                                       {RegisterKind::Input, std::nullopt, 10, 29}};
    EXPECT_EQ(answered, served);
    // No map is given, so the rows depend on the findings alone: three answered ranges and one row
    // for the kind that answered nowhere.
    const auto rows = ranges::probe_rows(found, nullptr);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].kind, ranges::ProbeRow::Kind::Nothing) << "no discrete inputs";
    EXPECT_TRUE(rows[3].exception.has_value()) << "the simulator refuses them";

    harness.frame([&](tessel_ui::Ui& ui) { draw(ui); });
    EXPECT_TRUE(harness.item("scan-ranges")) << "the view shows the report";
}

}  // namespace
