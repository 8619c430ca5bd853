// The device page through the headless harness: the plug-in on a scratch folder with its engine,
// the bench simulator serving the cold-room map, and the register table showing what it serves;
// then the page's keys and buttons on a plug-in without an engine.
#include <mb_ui/device/cells.hpp>
#include <mb_ui/device/device_page.hpp>
#include <mb_ui/device/page_state.hpp>
#include "engine_wakes.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>
#include <mb_ui_testing/registers.hpp>

#include <mb_core/examples.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/keys.hpp>
#include <tessel_ui/widgets/grid_types.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

using mb_ui_test::PluginProbe;

namespace {

using namespace std::chrono_literals;
using mb_engine::engine::Command;
using mb_engine::shared::EngineState;

using mb_ui_test::folders_in;
using mb_ui_test::Wakes;

// The text the register grid's value cell shows for the register named `name`.
std::optional<std::string> value_cell(const mb_ui::plugin::DeviceViewState& view, const mb_core::Map& map, std::string_view name) {
    if (!view.device) return std::nullopt;
    const auto& rows = view.device->rows.rows;
    const mb_ui::device::RegisterCells cells{rows, map, 0, tessel_ui::theme::DARK, false};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (map.registers[rows[i].index].name != name) continue;
        mb_ui::device::GridCell cell;
        mb_ui::device::word_cell(cells, i, mb_ui::device::value_column, cell);
        if (rows[i].status.stale()) return std::nullopt;
        return cell.text;
    }
    return std::nullopt;
}

TEST(DevicePageEndToEnd, TheRegisterTableShowsWhatTheBenchSimulatorServes) {
    hvx_test::TempDir dir;
    const auto folders = folders_in(dir);
    ASSERT_TRUE(mb_ui_test::seed_bench_pair(folders));
    mb_ui::plugin::ModbusPlugin plugin(folders);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    Wakes wakes;
    mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());

    // The client connection polls the simulator over TCP: the road through the wire.
    const std::string client = "simulator-client";
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Device{10}, client);
    const auto frame = [&] {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, tab, ui); });
    };
    frame();
    const auto map = mb_ui_test::PluginProbe::engine(plugin).read_state([&](const EngineState& s) {
        const auto* c = s.connection(client);
        return c && !c->units.empty() ? c->units[0].map : nullptr;
    });
    ASSERT_TRUE(map);
    auto& view = std::get<mb_ui::plugin::DeviceViewState>(plugin.view_memory().kept({client, mb_ui::proto::Device{10}}));
    const auto setpoint = std::find_if(map->registers.begin(), map->registers.end(),
                                       [](const auto& r) { return r.name == "setpoint"; });
    ASSERT_NE(setpoint, map->registers.end());
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return value_cell(view, *map, "setpoint").has_value();
    })) << "the client's first readings reach the table";
    EXPECT_EQ(view.device->table, mb_core::RegisterKind::Holding);
    EXPECT_NE(view.device->rows.plan_text.find("FC03 0+20"), std::string::npos) << view.device->rows.plan_text;

    // A value put into the simulator comes back through the wire into the cell.
    PluginProbe::commands(plugin).push_back({Command::SimSetValue{std::uint64_t(setpoint - map->registers.begin()), 4.5, "simulator"}});
    frame();
    ASSERT_TRUE(wakes.until([&] {
        frame();
        return value_cell(view, *map, "setpoint") == "4.5";
    })) << value_cell(view, *map, "setpoint").value_or("(none)");
    EXPECT_EQ(value_cell(view, *map, "temp_aux").value_or(""), "3276.7");

    // The simulator connection's own device tab shows the value its publisher puts in the readings.
    const auto sim_tab = mb_ui::proto::tab_key(mb_ui::proto::Device{10}, "simulator");
    const auto sim_frame = [&] {
        plugin.tick(f.ctx, harness.ctx());
        harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, sim_tab, ui); });
    };
    sim_frame();
    auto& sim_view = std::get<mb_ui::plugin::DeviceViewState>(plugin.view_memory().kept({"simulator", mb_ui::proto::Device{10}}));
    ASSERT_TRUE(wakes.until([&] {
        sim_frame();
        return value_cell(sim_view, *map, "setpoint") == "4.5";
    }));
    PluginProbe::commands(plugin).push_back({Command::SimSetValue{std::uint64_t(setpoint - map->registers.begin()), -2.5, "simulator"}});
    ASSERT_TRUE(wakes.until([&] {
        sim_frame();
        return value_cell(sim_view, *map, "setpoint") == "-2.5";
    })) << "a new value replaces the shown one: " << value_cell(sim_view, *map, "setpoint").value_or("(none)");
    const auto& rows = view.device->rows.rows;
    const auto aux = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return map->registers[r.index].name == "temp_aux"; });
    ASSERT_NE(aux, rows.end());
    EXPECT_EQ(aux->status, (mb_ui::device::RowStatus{mb_ui::device::RowStatus::Note{"sentinel 32767"}}));
    plugin.shutdown();
}

// A plug-in without an engine whose queues the test reads, with a device view drawn directly: of
// the seeded client connection, or of the seeded simulator (saved connection 0).
struct Offline {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    std::optional<mb_ui::plugin::ViewCtx> host;  // the view context of `plugin`
    tessel_ui::testing::Harness harness;
    mb_ui::plugin::DeviceViewState view;
    std::string id;  // the page's connection
    explicit Offline(tessel_ui::testing::HarnessOptions options = {}, std::size_t saved = 1) : harness(options) {
        mb_ui::plugin::PluginOptions o;
        o.start_engine = false;
        o.spawn_scan = [](std::function<void()>) { return true; };
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(folders_in(dir), o);
        host.emplace(plugin->page_ctx());
        view.unit = 10;
        id = mb_ui_test::PluginProbe::store(*plugin).connections.at(saved).id;
        // The engine's state as a connection with the cold-room unit would publish it.
        auto& state = PluginProbe::idle_state(*plugin);
        mb_engine::model::ConnectionModel c;
        c.profile = mb_ui_test::PluginProbe::store(*plugin).connections.at(saved);
        auto cold_room = std::make_shared<const mb_core::Map>(mb_core::examples::cold_room_map());
        auto unit = mb_engine::model::UnitModel::make("cold room", "cold-room-controller.mbmap.json", true, 10, 1000, cold_room);
        unit.status = {mb_engine::model::UnitStatus::Answering{}};
        for (auto& r : unit.readings) r = mb_engine::model::Reading{{0}, 1};
        c.units.push_back(std::move(unit));
        state.connections.push_back(std::move(c));
    }
    void frame() {
        harness.frame([&](tessel_ui::Ui& ui) { draw(ui); });
    }
    void draw(tessel_ui::Ui& ui) { mb_ui::device::show_device(ui, *host, view, id); }
    // The unit's map replaced as a reload publishes it: a new map object with fresh readings.
    void install(mb_core::Map map, const std::string& file = "cold-room-controller.mbmap.json") {
        auto& state = PluginProbe::idle_state(*plugin);
        auto& unit = state.connections.at(0).units.at(0);
        unit = mb_engine::model::UnitModel::make("cold room", file, true, 10, 1000,
                                                 std::make_shared<const mb_core::Map>(std::move(map)));
        unit.status = {mb_engine::model::UnitStatus::Answering{}};
        for (auto& r : unit.readings) r = mb_engine::model::Reading{{0}, 1};
        ++state.version;
    }
    // The address of the register of the table's selected row.
    std::optional<std::uint16_t> selected_address() const {
        if (!view.device || !view.selected) return std::nullopt;
        const auto& rows = view.device->rows.rows;
        const auto& map = *view.device->snapshot.model.map;
        if (*view.selected >= rows.size()) return std::nullopt;
        return map.registers.at(rows[*view.selected].index).address;
    }
};

TEST(DevicePage, EnterReadsAtOnceArrowsMoveAndPauseQueuesTheToggle) {
    Offline t;
    t.frame();
    ASSERT_TRUE(t.view.device);
    EXPECT_EQ(t.view.page, mb_ui::device::Page::Registers);
    EXPECT_EQ(t.view.device->rows.rows.size(), 18u);
    t.harness.press_key(tessel_ui::Key::Down);
    t.frame();
    EXPECT_EQ(t.view.selected, 1u);
    EXPECT_EQ(t.view.device->scroll_to, std::nullopt) << "the grid took the scroll request";
    t.harness.press_key(tessel_ui::Key::Enter);
    t.frame();
    ASSERT_EQ(mb_ui_test::PluginProbe::engine(*t.plugin).commands().size(), 1u);
    const auto& read = std::get<Command::ReadNow>(mb_ui_test::PluginProbe::engine(*t.plugin).commands()[0].value);
    EXPECT_EQ(read.unit, 10);
    EXPECT_EQ(read.id, mb_ui_test::PluginProbe::store(*t.plugin).connections.at(1).id);

    t.frame();
    const auto pause = t.harness.rect("Pause");
    ASSERT_GT(pause.width(), 0) << "the client connection shows its polling button";
    t.harness.click(pause.centre(), [&](tessel_ui::Ui& ui) {
        mb_ui::device::show_device(ui, *t.host, t.view, mb_ui_test::PluginProbe::store(*t.plugin).connections.at(1).id);
    });
    ASSERT_EQ(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().actions().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<mb_ui::plugin::ModbusAction::TogglePolling>(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().actions()[0].value));
}

// The cold-room map 100 addresses up, so that registers fit below its first one.
mb_core::Map map_at_100() {
    auto map = mb_core::examples::cold_room_map();
    for (auto& reg : map.registers) reg.address = std::uint16_t(reg.address + 100);
    return map;
}

// A reloaded map keeps the selected register selected, wherever its row went; a map without it
// leaves no row of another register acting for it.
TEST(DevicePage, AReloadedMapKeepsTheSelectedRegisterOrDropsTheSelection) {
    struct Case {
        const char* what;
        std::function<void(mb_core::Map&)> change;
        std::optional<std::uint16_t> kept;  // the selected register's address afterwards; none: row 0
    };
    const auto erase_at = [](std::uint16_t address) {
        return [address](mb_core::Map& m) { std::erase_if(m.registers, [&](const auto& r) { return r.address == address; }); };
    };
    const std::vector<Case> cases{
        {"a register added below",
         [](mb_core::Map& m) {
             auto added = m.registers.at(0);
             added.address = 50;
             added.name = "added";
             m.registers.push_back(added);
         },
         103},
        {"a register removed below", erase_at(100), 103},
        {"the register itself removed", erase_at(103), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Offline t({.display = {1280, 1000}});  // the inspector's Write… button in view
        t.install(map_at_100());
        t.frame();
        // The setpoint, at 103, is the fourth row: clicked.
        const auto grid = t.harness.rect("device-grid");
        const float y = grid.min.y + tessel_ui::widgets::grid_header_height + 3.5f * tessel_ui::widgets::grid_row_height;
        t.harness.click({grid.min.x + 20, y}, [&](tessel_ui::Ui& ui) { t.draw(ui); });
        ASSERT_EQ(t.selected_address(), 103u);

        auto map = map_at_100();
        c.change(map);
        t.install(map);
        t.frame();
        t.frame();
        if (!c.kept) {
            EXPECT_EQ(t.view.selected, 0u);
            EXPECT_FALSE(t.harness.item("Write…")) << "the first row, read-only, is inspected";
            continue;
        }
        EXPECT_EQ(t.selected_address(), c.kept);
        const auto write = t.harness.item("Write…");
        EXPECT_TRUE(write) << "the selected register is writable";
        if (!write) continue;
        t.harness.click(write->rect.centre(), [&](tessel_ui::Ui& ui) { t.draw(ui); });
        const auto& dialog = PluginProbe::dialogs(*t.plugin).write;
        EXPECT_TRUE(dialog) << "Write… opens the write dialog";
        if (dialog) {
            EXPECT_EQ(map.registers.at(dialog->register_index).address, *c.kept);
        }
    }
}

TEST(DevicePage, TheMoreMenuDisablesPollingAndEditMapOpensTheMap) {
    Offline t;
    const auto draw = [&](tessel_ui::Ui& ui) {
        mb_ui::device::show_device(ui, *t.host, t.view, mb_ui_test::PluginProbe::store(*t.plugin).connections.at(1).id);
    };
    t.frame();
    t.harness.click(t.harness.rect(std::string(tessel_ui::icons::more_horizontal) + "More").centre(), draw);
    // A menu aligned to its anchor's right edge is placed by its size of the frame before: it
    // settles once it has been drawn twice.
    t.frame();
    t.frame();
    const auto row = t.harness.rect("Disable polling");
    ASSERT_GT(row.width(), 0) << "an enabled unit offers to disable its polling";
    t.harness.click(row.centre(), draw);
    ASSERT_EQ(mb_ui_test::PluginProbe::engine(*t.plugin).commands().size(), 1u);
    const auto& polling = std::get<Command::SetUnitEnabled>(mb_ui_test::PluginProbe::engine(*t.plugin).commands()[0].value);
    EXPECT_EQ(polling.unit, 10);
    EXPECT_FALSE(polling.enabled);

    t.frame();  // the closed menu leaves the pointer's window list
    t.harness.click(t.harness.rect("Edit map").centre(), draw);
    ASSERT_TRUE(t.view.device);
    EXPECT_EQ(t.view.device->open_map, "cold-room-controller.mbmap.json");
    EXPECT_TRUE(t.view.device->cache.command) << "a TCP connection has an mbpoll line";
}

// A simulator serves its unit: its More menu has no scan through a link and no polling switch.
TEST(DevicePage, TheMoreMenuScansAndSwitchesPollingOnlyOnAClientConnection) {
    for (const auto& [saved, client] : {std::pair{std::size_t(0), false}, {std::size_t(1), true}}) {
        Offline t({}, saved);
        SCOPED_TRACE(t.id);
        const auto draw = [&](tessel_ui::Ui& ui) { t.draw(ui); };
        t.frame();
        ASSERT_FALSE(t.harness.item("Chart")) << "only the menu has a Chart row";
        t.harness.click(t.harness.rect(std::string(tessel_ui::icons::more_horizontal) + "More").centre(), draw);
        t.frame();
        t.frame();
        ASSERT_TRUE(t.harness.item("Chart")) << "the menu is open";
        EXPECT_EQ(t.harness.item("Scan address ranges").has_value(), client);
        EXPECT_EQ(t.harness.item("Disable polling").has_value(), client);
    }
}

// "Add tag…" hands the table's selected register to the application's new-tag form, named as the
// connection's tag candidates name it; a page whose register table has not drawn yet has no
// register selected and no such row.
TEST(DevicePage, TheMoreMenuAddsATagOnTheSelectedRegister) {
    for (const auto page : {mb_ui::device::Page::Registers, mb_ui::device::Page::Chart}) {
        Offline t;
        SCOPED_TRACE(int(page));
        t.view.page = page;
        const auto draw = [&](tessel_ui::Ui& ui) { t.draw(ui); };
        t.frame();
        t.harness.press_key(tessel_ui::Key::Down);  // the second row, on the Registers sub-tab
        t.frame();
        t.harness.click(t.harness.rect(std::string(tessel_ui::icons::more_horizontal) + "More").centre(), draw);
        t.frame();
        t.frame();
        ASSERT_TRUE(t.harness.item("Scan address ranges")) << "the menu is open";
        const auto row = t.harness.item("Add tag\u2026");
        if (page == mb_ui::device::Page::Chart) {
            EXPECT_FALSE(row) << "no register is selected";
            continue;
        }
        ASSERT_TRUE(row);
        const auto address = t.selected_address();
        ASSERT_EQ(t.view.selected, 1u);
        ASSERT_TRUE(address);
        t.harness.click(row->rect.centre(), draw);
        std::vector<halvex::PluginRequest> requests;
        mb_ui_test::PluginProbe::action_flow(*t.plugin).apply(requests);
        ASSERT_EQ(requests.size(), 1u);
        const auto* add = std::get_if<halvex::request::AddTag>(&requests[0]);
        ASSERT_TRUE(add);
        EXPECT_EQ(add->prefill.connection, t.id);
        EXPECT_EQ(add->prefill.address, (halvex::project::TagAddress{halvex::project::ModbusAddress{10, *address}}));
        const auto& map = *t.view.device->snapshot.model.map;
        const auto reg = std::find_if(map.registers.begin(), map.registers.end(), [&](const auto& r) { return r.address == *address; });
        ASSERT_NE(reg, map.registers.end());
        EXPECT_TRUE(add->prefill.id.ends_with("." + reg->name)) << add->prefill.id;
    }
}

// The Block write tab is there for a map whose write group has a writable register; a map whose
// only group is read-only has nothing to write in one request, and a page kept on Block write
// shows Registers.
TEST(DevicePage, BlockWriteIsOfferedOnlyForAWritableWriteGroup) {
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable);
        Offline t;
        auto map = mb_core::examples::cold_room_map();
        for (auto& reg : map.registers)
            if (reg.group) reg.writable = writable;
        t.install(map);
        t.view.page = mb_ui::device::Page::BlockWrite;
        t.frame();
        const std::string header = t.harness.text_in(t.harness.rect("device-page-header"));
        EXPECT_EQ(header.find("Blockwrite") != std::string::npos, writable) << header;
        EXPECT_EQ(t.view.page, writable ? mb_ui::device::Page::BlockWrite : mb_ui::device::Page::Registers);
    }
}

// The copy button's hover text is the mbpoll command, labelled and as a glyph alone.
TEST(DevicePage, CopyAsMbpollShowsTheCommandOnHover) {
    for (const auto& [width, labelled] : {std::pair{1280.0f, true}, {620.0f, false}}) {
        SCOPED_TRACE(width);
        Offline t({.display = {width, 800}});
        t.frame();
        ASSERT_TRUE(t.view.device && t.view.device->cache.command);
        const std::string header = t.harness.text_in(t.harness.rect("device-page-header"));
        EXPECT_EQ(header.find("Copyasmbpoll") != std::string::npos, labelled) << header;
        auto button = t.harness.item("Copy as mbpoll");
        if (!button) button = t.harness.item(tessel_ui::icons::terminal);
        ASSERT_TRUE(button);
        t.harness.move_mouse(button->rect.centre());
        t.frame();
        t.harness.advance(2);  // past the tooltip's delay
        t.frame();
        EXPECT_EQ(t.harness.ctx().tooltip_text(), *t.view.device->cache.command);
    }
}

// F5 is the palette's "Refresh": it reads the unit at once, as Enter does in the register table.
TEST(DevicePage, F5ReadsTheUnitAtOnceOnEverySubTab) {
    for (const auto page : {mb_ui::device::Page::Registers, mb_ui::device::Page::Chart}) {
        Offline t;
        t.view.page = page;
        t.frame();
        ASSERT_TRUE(mb_ui_test::PluginProbe::engine(*t.plugin).commands().empty());
        t.harness.press_key(tessel_ui::Key::F5);
        t.frame();
        ASSERT_EQ(mb_ui_test::PluginProbe::engine(*t.plugin).commands().size(), 1u) << int(page);
        const auto& read = std::get<Command::ReadNow>(mb_ui_test::PluginProbe::engine(*t.plugin).commands()[0].value);
        EXPECT_EQ(read.unit, 10);
        EXPECT_EQ(read.id, t.id);
        EXPECT_EQ(t.view.page, page);
    }
}

// The palette names a register by its table: in the irrigation PLC's map the coil "pump_main" and
// the holding register "next_start" share address 6.
TEST(DevicePage, APaletteRegisterEntryShowsItsTableWithTheRegisterSelected) {
    Offline t;
    const std::string file = "irrigation-plc.mbmap.json";
    const auto map = mb_core::examples::irrigation_map();
    auto client = mb_ui_test::PluginProbe::store(*t.plugin).connections.at(1);
    client.devices.at(0).map_file = file;
    ASSERT_TRUE(PluginProbe::store(*t.plugin).upsert(client));
    PluginProbe::store(*t.plugin).maps[file] = std::make_shared<const mb_core::Map>(map);
    t.install(map, file);
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Device{10}, t.id);
    struct Case {
        std::string name;
        mb_core::RegisterKind table;
    };
    for (const auto& c : {Case{"pump_main", mb_core::RegisterKind::Coil}, Case{"next_start", mb_core::RegisterKind::Holding}}) {
        SCOPED_TRACE(c.name);
        const auto entries = t.plugin->actions();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& a) {
            return a.section == "Registers" && a.title == c.name && a.connection == t.id;
        });
        ASSERT_NE(entry, entries.end());
        t.plugin->run_command(f.ctx, std::get<halvex::nav::Command>(entry->command).command);
        t.harness.frame([&](tessel_ui::Ui& ui) { t.plugin->show_tab(f.ctx, tab, ui); });
        const auto& view = std::get<mb_ui::plugin::DeviceViewState>(t.plugin->view_memory().kept({t.id, mb_ui::proto::Device{10}}));
        ASSERT_TRUE(view.device && view.selected);
        EXPECT_EQ(view.device->table, c.table);
        const auto& rows = view.device->rows.rows;
        ASSERT_LT(*view.selected, rows.size());
        EXPECT_EQ(map.registers.at(rows[*view.selected].index).name, c.name);
    }
}

// A tag names a unit and an address, and reads the holding register where a coil shares that
// address: opening the tag at its source shows that register, whatever comes first in the map.
TEST(DevicePage, ATagOpenedAtItsSourceShowsTheRegisterTheTagReads) {
    Offline t;
    mb_core::Map map;
    map.registers = {mb_ui_test::reg(5, "valve", mb_core::ValueType::Bool, mb_core::RegisterKind::Coil),
                     mb_ui_test::reg(5, "speed", mb_core::ValueType::U16)};
    const auto& file = mb_ui_test::PluginProbe::store(*t.plugin).connections.at(1).devices.at(0).map_file;
    PluginProbe::store(*t.plugin).maps[file] = std::make_shared<const mb_core::Map>(map);
    t.install(map, file);
    halvex_test::CtxFixture f;
    halvex::Protocol& protocol = *t.plugin;
    const halvex::project::ProjectTag tag{"speed", "speed", t.id, "", halvex::project::ModbusAddress{10, 5}};
    auto source = protocol.describe_address(tag);
    ASSERT_TRUE(source && source->part);
    halvex::TabKey key = source->tab;
    key.hint = source->part;  // as the application opens a tag's source
    t.harness.frame([&](tessel_ui::Ui& ui) { t.plugin->show_tab(f.ctx, key, ui); });
    const auto& view = std::get<mb_ui::plugin::DeviceViewState>(t.plugin->view_memory().kept({t.id, mb_ui::proto::Device{10}}));
    ASSERT_TRUE(view.device && view.selected);
    EXPECT_EQ(view.device->table, mb_core::RegisterKind::Holding);
    const auto& rows = view.device->rows.rows;
    ASSERT_LT(*view.selected, rows.size());
    EXPECT_EQ(map.registers.at(rows[*view.selected].index).name, "speed");
}

TEST(DevicePage, TheTabHostOpensTheMapTheEditMapButtonAsksFor) {
    Offline t;
    halvex_test::CtxFixture f;
    const auto tab = mb_ui::proto::tab_key(mb_ui::proto::Device{10}, mb_ui_test::PluginProbe::store(*t.plugin).connections.at(1).id);
    const auto draw = [&](tessel_ui::Ui& ui) { t.plugin->show_tab(f.ctx, tab, ui); };
    t.harness.frame(draw);
    f.requests.clear();
    t.harness.click(t.harness.rect("Edit map").centre(), draw);
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(std::get<halvex::OpenTab>(f.requests[0]).key,
              mb_ui::proto::tab_key(mb_ui::proto::Map{"cold-room-controller.mbmap.json"}, std::nullopt));
    t.harness.frame(draw);
    EXPECT_EQ(f.requests.size(), 1u) << "the request is taken once";
}

TEST(DevicePage, AMissingConnectionOrUnitDrawsANoteAndLeavesTheViewAlone) {
    Offline t;
    t.harness.frame([&](tessel_ui::Ui& ui) { mb_ui::device::show_device(ui, *t.host, t.view, "nobody"); });
    EXPECT_TRUE(t.harness.item("centered-note"));
    EXPECT_EQ(t.view.page, std::nullopt);
    t.view.unit = 99;
    t.frame();
    EXPECT_TRUE(t.harness.item("centered-note"));
    EXPECT_FALSE(t.harness.item("device-page-header"));
}

}  // namespace
