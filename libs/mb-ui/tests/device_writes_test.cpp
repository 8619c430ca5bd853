// Writes from the device page against the bench simulator on loopback, through the headless
// harness: the plug-in on a scratch folder, the client connection polling the simulator, a holding
// register's value double-clicked, the write dialog confirmed, the simulator's register changed and
// the verdict shown; a write group holding a float32 sent from the Block write tab; a coil switched
// from the inspector; on a live plant nothing is sent before the register's name is typed.
#include <mb_ui/device/cells.hpp>
#include <mb_ui/device/page_state.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/keys.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "engine_wakes.hpp"

using mb_ui_test::PluginProbe;

namespace {

using mb_engine::conn::ConnState;
using mb_engine::model::WriteResult;
using mb_engine::shared::EngineState;

// The unit and the connection the page under test belongs to. The tab key, the kept view state and
// the engine's client model are all looked up with them, so they have to match the seeded pair.
constexpr std::uint8_t unit_id = 10;
const std::string client = "simulator-client";

// Runs a real engine with a simulator and its polling client, and draws the device page and the
// dialogs in a headless harness. A test calls `start` first; the helpers below it dereference the
// plug-in and the page's device state, which do not exist before that.
struct DeviceWrites : ::testing::Test {
    hvx_test::TempDir dir;
    std::optional<mb_ui::plugin::ModbusPlugin> plugin;
    mb_ui_test::Wakes wakes;
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    const halvex::TabKey tab = mb_ui::proto::tab_key(mb_ui::proto::Device{unit_id}, client);

    // The simulator and its client on a free port, both with `map_file`.
    void start(const std::string& map_file, bool live_plant) {
        // The folders are seeded before the plug-in is built on them. Both connections get the
        // same map, so one register index means the same register in the simulator's values, the
        // client's map and the table.
        const auto folders = mb_ui_test::folders_in(dir);
        ASSERT_TRUE(mb_ui_test::seed_bench_pair(folders, [&](mb_ui::store::ConnectionStore& seeded) {
            std::get<mb_engine::SimulatorTransport>(seeded.connections[0].transport.value).map_file = map_file;
            seeded.connections[1].devices.at(0).map_file = map_file;
            seeded.connections[1].live_plant = live_plant;
        }));
        plugin.emplace(folders);
        ASSERT_TRUE(mb_ui_test::PluginProbe::engine(*plugin).running());
        // Repaint requests go to `wakes` in place of a window; the waits in these tests are made
        // through the same object.
        mb_ui_test::PluginProbe::host(*plugin).set_window_repaint(wakes.handle());
        frame();
        ASSERT_TRUE(wakes.until([&] {
            frame();
            // The checks run from left to right and each guards the next: no device state yet, no
            // rows yet, then a first row whose reading has not arrived.
            return view().device && !view().device->rows.rows.empty() && !view().device->rows.rows[0].status.stale();
        })) << "the client's first readings reach the table";
    }
    void TearDown() override {
        // The plug-in is missing when `start` gave up before building it. Shutting down here
        // matters for order too: `wakes` and the harness are declared after the plug-in and so are
        // destroyed before it, and here they still exist.
        if (plugin) plugin->shutdown();
    }

    // The page and the dialogs, as the window draws them.
    void draw(tessel_ui::Ui& ui) {
        plugin->show_tab(f.ctx, tab, ui);
        plugin->show_dialogs(f.ctx, ui);
    }
    void frame() {
        // The plug-in ticks before each drawn frame, here and in `click`, so a wait that calls
        // `frame` also moves the plug-in's own work forward.
        plugin->tick(f.ctx, harness.ctx());
        harness.frame([&](tessel_ui::Ui& ui) { draw(ui); });
    }
    // Draws through the same function as `frame`, so the click meets the same page and dialogs.
    // Two calls in a row at one point make a double-click.
    void click(ImVec2 at) {
        plugin->tick(f.ctx, harness.ctx());
        harness.click(at, [&](tessel_ui::Ui& ui) { draw(ui); });
    }
    mb_ui::plugin::DeviceViewState& view() {
        // `std::get` throws if another kind of view state is kept under this key.
        return std::get<mb_ui::plugin::DeviceViewState>(plugin->view_memory().kept({client, mb_ui::proto::Device{unit_id}}));
    }
    // Needs the device state and its map to be there, which `start` has waited for.
    const mb_core::Map& map() { return *view().device->snapshot.model.map; }
    std::size_t index_of(std::string_view name) {
        const auto& regs = map().registers;
        // An unknown name gives the number of registers, one past the end, and not an error.
        return std::size_t(std::find_if(regs.begin(), regs.end(), [&](const auto& r) { return r.name == name; }) - regs.begin());
    }
    std::size_t row_of(std::size_t index) {
        const auto& rows = view().device->rows.rows;
        // Table rows are not register indices: a row carries the index of its register, and the
        // rows depend on the table chosen. If the register is not in the current table the result
        // is the row count, which `value_text` checks for and `cell_point` does not.
        return std::size_t(std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.index == index; }) - rows.begin());
    }
    // A point inside the value cell (holding registers) or the state cell (coils) of a table row.
    ImVec2 cell_point(std::size_t row, bool words) {
        const auto grid = harness.rect("device-grid");
        // The middle of the row: row 2 lies two and a half row heights below the header. Scrolling
        // is not taken into account, so the row has to be one that shows at the top position.
        const float y = grid.min.y + tessel_ui::widgets::grid_header_height + (float(row) + 0.5f) * tessel_ui::widgets::grid_row_height;
        // The value column sits just before the 58-point unit column at the right end.
        return {words ? grid.max.x - 58 - 20 : grid.min.x + 300, y};
    }
    std::optional<double> simulated(std::size_t index) {
        // Reads inside the engine's `read_state` and hands out a copy of the number. The result is
        // empty while the simulator is not running or holds no value at this index, so tests wait
        // for a value before they dereference it.
        return mb_ui_test::PluginProbe::engine(*plugin).read_state([&](const EngineState& s) -> std::optional<double> {
            for (const auto& sim : s.simulators)
                if (sim.connection_id == "simulator" && sim.running && index < sim.values.size()) return sim.values[index];
            return std::nullopt;
        });
    }
    std::size_t client_writes() {
        // Counts the writes in the client's log as the engine holds it, not the page's snapshot.
        // The connection is dereferenced unchecked, so it has to be known to the engine.
        return mb_ui_test::PluginProbe::engine(*plugin).read_state([](const EngineState& s) { return s.connection(client)->writes.size(); });
    }
    std::optional<std::string> value_text(std::size_t index) {
        const auto& rows = view().device->rows.rows;
        const std::size_t r = row_of(index);
        // A stale row counts as having no text, so a wait on this function ends on a current
        // reading.
        if (r >= rows.size() || rows[r].status.stale()) return std::nullopt;
        return rows[r].value;
    }
    std::vector<std::string> toasts() const { return mb_ui_test::toast_titles(f.requests); }
};

// Enter in the open write dialog sends the write: the register table under it takes no keys meanwhile
// (it would read the unit instead).
TEST_F(DeviceWrites, EnterInTheWriteDialogWritesAndTheTableUnderItTakesNoKey) {
    start("cold-room-controller.mbmap.json", false);
    const std::size_t defrost = index_of("defrost_interval");
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return value_text(defrost).has_value();
    }));
    const ImVec2 at = cell_point(row_of(defrost), true);
    click(at);
    click(at);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).write) << "the double-click opened the write dialog";
    frame();
    frame();
    // Copied after the double-click, which may itself change the selection; what follows measures
    // the keys alone.
    const auto selected = view().selected;
    // Down would move the table's selection and Enter would read the unit if the table took them.
    // With the dialog open, Down must leave the selection alone and Enter must confirm the write.
    for (const auto key : {tessel_ui::Key::Down, tessel_ui::Key::KeypadEnter}) {
        harness.press_key(key);
        frame();
    }
    EXPECT_EQ(view().selected, selected) << "the table's selection stays";
    // Stops the test if a key closed the dialog, since the next line dereferences it.
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).write);
    EXPECT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).write->pending_write) << "the Enter sent the write";
}

TEST_F(DeviceWrites, ADoubleClickedValueIsWrittenThroughTheDialogAndVerified) {
    start("cold-room-controller.mbmap.json", false);
    const std::size_t defrost = index_of("defrost_interval");
    // The simulator's value is waited for first, because the line below dereferences it.
    ASSERT_TRUE(wakes.until([&] { return simulated(defrost).has_value(); }));
    const double served = *simulated(defrost);
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return value_text(defrost).has_value();
    }));
    // Taken before the dialog opens, to compare with the text the dialog starts from.
    const std::string shown = *value_text(defrost);

    // Two clicks on the value cell within the double-click time.
    const ImVec2 at = cell_point(row_of(defrost), true);
    click(at);
    click(at);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).write) << "the double-click opened the write dialog";
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).write->register_index, defrost);
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).write->value_text, shown) << "it starts from the shown value";

    // The plant moves on while the dialog is open; the write puts the value back.
    const double moved = served == 20 ? 21 : 20;
    PluginProbe::commands(*plugin).push_back({mb_engine::engine::Command::SimSetValue{defrost, moved, "simulator"}});
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return simulated(defrost) == moved;
    }));
    frame();
    ASSERT_TRUE(harness.item("Write defrost_interval"));
    // A button that can be pressed senses clicks; a blocked one only senses hovering, as the live
    // plant test shows. Asserting it here separates a blocked button from a click that missed.
    ASSERT_EQ(harness.item("Write defrost_interval")->sense, tessel_ui::Sense::Click);
    click(harness.rect("Write defrost_interval").centre());
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).write && mb_ui_test::PluginProbe::dialogs(*plugin).write->pending_write) << "the click sent the write";
    ASSERT_TRUE(wakes.until([&] {
        frame();
        // Both are needed: the value can be back before the verdict has been announced.
        return simulated(defrost) == served && !toasts().empty();
    })) << "the simulator takes the written value";
    EXPECT_EQ(toasts(), std::vector<std::string>{"defrost_interval written and verified"});
    ASSERT_TRUE(harness.item("Done"));
    click(harness.rect("Done").centre());
    EXPECT_FALSE(mb_ui_test::PluginProbe::dialogs(*plugin).write);

    // The inspector lists the write with its verdict.
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return harness.item("Writes this session").has_value();
    }));
    const auto& log = view().device->snapshot.writes;
    ASSERT_FALSE(log.empty());
    // `ReadBack` means the register was read again after the write; `Written` alone would be an
    // echo without that reading.
    EXPECT_TRUE(std::holds_alternative<WriteResult::ReadBack>(log.back().result.value));
}

// The map is written to the folder by the test itself, so the group's addresses and the register
// indices are fixed: 0 is the status word, 1 the set point, 2 the mode.
TEST_F(DeviceWrites, AWriteGroupWithAFloatGoesOutAsOneBlock) {
    // A float32 set point at 100-101 and a mode at 102 that must change together, after a
    // read-only status word of another group: the block is the first writable group's.
    mb_core::Map map;
    map.title = "Set point and mode";
    using Type = mb_core::ValueType;
    for (const auto& [name, address, type, writable, group] :
         {std::tuple{"alarm_ack", 90, Type::U16, false, "status"}, {"setpoint", 100, Type::F32, true, "sp"},
          {"mode", 102, Type::U16, true, "sp"}}) {
        mb_core::Register r;
        r.name = name;
        r.address = std::uint16_t(address);
        r.type = type;
        r.writable = writable;
        r.group = group;
        map.registers.push_back(r);
    }
    const auto folders = mb_ui_test::folders_in(dir);
    std::filesystem::create_directories(folders.maps);
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before `start` loads it.
    std::ofstream(folders.maps / "set-point.mbmap.json") << map.to_json().value();
    start("set-point.mbmap.json", false);
    ASSERT_TRUE(wakes.until([&] { return simulated(1).has_value() && simulated(2).has_value(); }));
    // The set point must not hold 12.5 already, or the final check would pass without a write.
    ASSERT_NE(simulated(1), 12.5);

    view().page = mb_ui::device::Page::BlockWrite;
    frame();
    auto& blocks = view().device->block.blocks;
    // The read-only "status" group makes no block of its own, so one block is left, and it starts
    // at 100 and not at 90.
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].title, "sp");
    EXPECT_EQ(blocks[0].start, 100);
    // The float takes two words, 100 and 101, and the mode one, 102, so the block has three
    // values.
    ASSERT_EQ(blocks[0].values.size(), 3u) << "both words of the set point and the mode";
    // Values are typed as single words in decimal, high word first: 16712 is 0x4148. The last one
    // is the mode.
    blocks[0].values = {"16712", "0", "5"};  // 0x4148 0x0000 is 12.5
    frame();
    ASSERT_TRUE(harness.item("Write 1 block"));
    ASSERT_EQ(harness.item("Write 1 block")->sense, tessel_ui::Sense::Click) << "the block passes its checks";
    click(harness.rect("Write 1 block").centre());
    EXPECT_TRUE(wakes.until([&] {
        frame();
        // Checking both registers shows that the words reached the right places: a shifted block
        // would spoil the float or the mode.
        return simulated(1) == 12.5 && simulated(2) == 5.0;
    })) << "the simulator takes both registers";
}

TEST_F(DeviceWrites, ACoilIsSwitchedFromTheInspector) {
    start("irrigation-plc.mbmap.json", false);
    const std::size_t pump = index_of("pump_main");
    ASSERT_TRUE(wakes.until([&] { return simulated(pump).has_value(); }));
    const bool was_on = *simulated(pump) != 0;
    // The table is switched and a frame drawn before `row_of` is asked, since the coil has no row
    // until the table has been rebuilt for coils.
    view().device->table = mb_core::RegisterKind::Coil;
    frame();
    // The selection is a row of the table, not a register index.
    view().selected = row_of(pump);
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return value_text(pump).has_value();
    }));
    ASSERT_TRUE(harness.item("coil-value-chooser"));
    ASSERT_TRUE(harness.item("Writes this session") == std::nullopt) << "nothing written yet";

    const auto track = harness.rect("coil-value-chooser");
    // The click lands 12 points inside the end for the state the coil does not have, so it always
    // asks for a change.
    const ImVec2 other{was_on ? track.min.x + 12 : track.max.x - 12, track.centre().y};  // OFF left, ON right
    click(other);
    // On a connection that is not a live plant the chooser sends at once, without the dialog, and
    // the page keeps the write's id to find its outcome in the log.
    ASSERT_TRUE(view().device->coil.id) << "the page tracks the write it sent";
    ASSERT_TRUE(wakes.until([&] {
        frame();
        // The coil can change before the page has seen the log entry; waiting for `announced` as
        // well makes sure the toast exists when it is read below.
        return simulated(pump) == (was_on ? 0.0 : 1.0) && view().device->coil.announced;
    })) << "the simulator's coil follows and the outcome is announced";
    frame();
    EXPECT_EQ(toasts().back(), fmt::format("pump_main → {}", was_on ? "OFF" : "ON"));
    EXPECT_TRUE(harness.item("Writes this session"));
}

TEST_F(DeviceWrites, OnALivePlantNothingIsSentBeforeTheNameIsTyped) {
    start("irrigation-plc.mbmap.json", true);
    const std::size_t pump = index_of("pump_main");
    ASSERT_TRUE(wakes.until([&] { return simulated(pump).has_value(); }));
    const double before = *simulated(pump);
    // Kept as a baseline: an unchanged id later shows that no write was even handed to the outbox.
    const std::uint64_t ids = mb_ui_test::PluginProbe::action_flow(*plugin).outbox().last_write_id();  // every write sent takes the next id
    view().device->table = mb_core::RegisterKind::Coil;
    frame();
    view().selected = row_of(pump);
    frame();
    frame();
    const auto track = harness.rect("coil-value-chooser");
    // The same kind of click as in the test above, towards the other state; here it must open the
    // dialog.
    click({before != 0 ? track.min.x + 12 : track.max.x - 12, track.centre().y});
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).write) << "a live plant's coil goes through the write dialog";
    // No id is tracked, so the chooser did not send the write on its own besides opening the
    // dialog.
    EXPECT_FALSE(view().device->coil.id);

    frame();
    frame();
    ASSERT_TRUE(harness.item("Write pump_main"));
    // Hover without click is how a blocked button appears to the harness.
    EXPECT_EQ(harness.item("Write pump_main")->sense, tessel_ui::Sense::Hover);
    // No field is clicked first: the dialog itself has to put the keyboard focus on the name
    // field.
    harness.type_text("pump");
    frame();
    frame();
    EXPECT_EQ(harness.item("Write pump_main")->sense, tessel_ui::Sense::Hover) << "a part of the name is not enough";
    // The three checks follow a write along its way: not handed to the outbox, not in the engine's
    // log, not in the simulator.
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*plugin).outbox().last_write_id(), ids) << "no write was sent";
    EXPECT_EQ(client_writes(), 0u) << "nothing reached the engine";
    EXPECT_EQ(simulated(pump), before);

    // Added to the "pump" already in the field, which makes the full name "pump_main".
    harness.type_text("_main");
    frame();
    frame();
    ASSERT_EQ(harness.item("Write pump_main")->sense, tessel_ui::Sense::Click);
    click(harness.rect("Write pump_main").centre());
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return simulated(pump) == (before != 0 ? 0.0 : 1.0);
    })) << "the typed name lets the write out";
    // One write exactly, so neither the earlier chooser click nor the partial name left one
    // waiting to go out as well.
    EXPECT_EQ(client_writes(), 1u);
}

}  // namespace
