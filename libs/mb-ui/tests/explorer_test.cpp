/*
 * Tests how the explorer matches a search, which rows and menu entries it draws and what its
 * actions lead to. The first three tests call the matching and text functions on hand-built data;
 * the others share a fixture that sets up a plug-in without an engine on a scratch folder and
 * draws it in headless frames. Such a test draws a frame, finds items by their text, clicks on
 * their rectangles and reads the result from the collected requests, the store, the dialogs or the
 * kept view state. Requests pile up in the fixture's context, so a test clears them before a step
 * whose requests it counts. Where a click saves something, settle_saves has to run before the
 * toast or the saved data is checked.
 */
#include <mb_ui/explorer/rows.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/store/connection_store.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <mb_core/examples.hpp>

#include <hvx_core/unicode_text.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

using mb_ui_test::PluginProbe;

namespace {

using Command = mb_engine::engine::Command;
using tessel_ui::Ui;
namespace proto = mb_ui::proto;

// Without a third argument the map file stays empty, which is how these tests describe a device
// that has no register map.
mb_ui::plugin::UnitStatus unit(std::uint8_t id, std::string name, std::string map = {}) {
    mb_ui::plugin::UnitStatus u;
    u.unit = id;
    u.name = std::move(name);
    u.map_file = std::move(map);
    return u;
}

// Covers the two device searches separately: the plain one sees only the unit number, name and map
// file name, the other one looks inside the loaded map.
TEST(ModbusExplorerMatch, UnitNumbersMapFilesAndRegisterLabels) {
    mb_ui::plugin::ConnectionStatus status;
    status.id = "line";
    status.name = "Boiler house";
    // The order matters below: index 0 is the pump and index 1 the tank, matching the two columns
    // of the case table.
    status.units = {unit(12, "Pump"), unit(3, "Tank", "tank-gauge.mbmap.json")};
    auto map = std::make_shared<mb_core::Map>();
    mb_core::Register level;
    level.name = "oil_level";
    // C3 96 is the UTF-8 form of Ö and the queries below use C3 B6, which is ö, so a comparison of
    // plain bytes would not find this label.
    level.label = "\xC3\x96lstand";  // "Ölstand"
    map->registers.push_back(level);
    // The key has to equal the tank's map_file, because that name is the only connection between a
    // unit and its registers.
    mb_ui::explorer::MapsByFile maps{{"tank-gauge.mbmap.json", std::shared_ptr<const mb_core::Map>(map)}};

    struct Case {
        std::string_view query;
        bool pump;
        bool tank;
    };
    // A number after "unit" selects that unit, and extra spaces or a plus sign do not matter, so
    // "unit  +12 " still finds unit 12. The word "unit" alone and an empty query match no device.
    // 300 does not fit into the 8-bit unit id and must give no match rather than an error or a
    // wrapped number.
    const Case cases[] = {
        {"unit 12", true, false},   {"unit  +12 ", true, false}, {"unit 3", false, true}, {"unit", false, false},
        {"unit 300", false, false}, {"pump", true, false},       {"gauge", false, true},  {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mb_ui::explorer::device_matches_plainly(status.units[0], c.query), c.pump) << c.query;
        EXPECT_EQ(mb_ui::explorer::device_matches_plainly(status.units[1], c.query), c.tank) << c.query;
    }
    EXPECT_TRUE(mb_ui::explorer::device_map_matches(status.units[1], maps, "\xC3\xB6lst")) << "Ö found by ö";
    EXPECT_TRUE(mb_ui::explorer::device_map_matches(status.units[1], maps, "oil_"));
    // The pump names no map file, so there are no registers to search even though the tank's map
    // holds "oil_level".
    EXPECT_FALSE(mb_ui::explorer::device_map_matches(status.units[0], maps, "oil_")) << "no map loaded";
    EXPECT_TRUE(mb_ui::explorer::connection_matches(status, maps, "\xC3\xB6lst"));
    EXPECT_FALSE(mb_ui::explorer::connection_matches(status, maps, "boiler")) << "the name alone is the shell's match";
}

// The shell hands over its search text case-folded ("Überlauf" as "überlauf", "Durchfluß" as
// "durchfluss"): names, map files and register names and labels are compared case-folded too.
TEST(ModbusExplorerMatch, FoldedSearchTextsFindNamesInAnyScript) {
    mb_ui::plugin::ConnectionStatus status;
    status.id = "line";
    status.name = "Kl\u00e4rwerk";  // Klärwerk
    status.units = {unit(1, "\u00dcberlauf"), unit(2, "\u041d\u0430\u0441\u043e\u0441 1"),  // Überlauf, Насос 1
                    unit(3, "Tank", "Z\u00c4HLER.mbmap.json")};                                    // ZÄHLER
    auto map = std::make_shared<mb_core::Map>();
    mb_core::Register flow;
    // ß folds to "ss", so this name is compared as "flow_strasse" and the typed "flow_strasse"
    // finds it.
    flow.name = "FLOW_STRA\u00dfE";  // FLOW_STRAßE
    flow.label = "Durchflu\u00df";   // Durchfluß
    map->registers.push_back(flow);
    // The key is spelled exactly like the unit's map_file, capitals included; only the search text
    // is typed in another case.
    mb_ui::explorer::MapsByFile maps{{"Z\u00c4HLER.mbmap.json", std::shared_ptr<const mb_core::Map>(map)}};

    struct Case {
        const char* typed;
        bool matches;
    };
    // The texts are as a user types them, before folding. "durchflusße" folds to "durchflussse",
    // with three s and a final e, which the folded label "durchfluss" does not contain, so it must
    // not match.
    const Case cases[] = {
        {"\u00dcBERLAUF", true}, {"\u041d\u0410\u0421\u041e\u0421", true},  // НАСОС
        {"z\u00e4hler", true},   {"DURCHFLUSS", true},
        {"flow_strasse", true},   {"durchflus\u00dfe", false},
        {"kl\u00e4rwerk", false},  // the connection's own name is the shell's match
    };
    for (const auto& c : cases) {
        const std::string query = hvx_core::unicode::fold(c.typed);  // as the shell hands it over
        EXPECT_EQ(mb_ui::explorer::connection_matches(status, maps, query), c.matches) << c.typed;
    }
}

TEST(ModbusExplorerMatch, TransportDetails) {
    using S = mb_ui::plugin::TransportSummary;
    // Each transport shows a different part of itself: a serial line the last component of its
    // path, RTU over TCP its baud rate and frame format without gateway or port, and TCP its host
    // without the port.
    EXPECT_EQ(mb_ui::explorer::transport_detail(S{S::Rtu{"/dev/ttyUSB0", "8E1", 19200, ""}}), "ttyUSB0");
    EXPECT_EQ(mb_ui::explorer::transport_detail(S{S::RtuOverTcp{"gw", "8E1", 19200, 4001}}), "19200 8E1");
    EXPECT_EQ(mb_ui::explorer::transport_detail(S{S::Tcp{"10.0.0.5", 502}}), "10.0.0.5");
}

// The example connections (the bench simulator and its TCP client) without an engine, drawn in
// frames of the headless harness.
struct Shown : ::testing::Test {
    // Declared before the plug-in, so it is destroyed after it: members go in reverse order, and
    // the plug-in's folders lie inside this one.
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    tessel_ui::testing::Harness h;
    halvex_test::CtxFixture f;

    void SetUp() override {
        mb_ui::plugin::PluginOptions options;
        options.start_engine = false;
        // Runs the job inside the call instead of on another thread, so its effects are there when
        // the call returns and no test has to wait for them.
        options.spawn_secrets = [](std::function<void()> job) {
            job();
            return true;
        };
        // The polling test loads a second store from these same three paths to see what was
        // written, so a change of the layout here has to be made there too.
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(
            mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, options);
        plugin->tick(f.ctx, h.ctx());
    }
    // Returns copies of the keys of all tabs asked for since the requests were last cleared,
    // oldest first. Other kinds of request are skipped, so its size counts tabs and not requests.
    std::vector<halvex::TabKey> opened() const {
        std::vector<halvex::TabKey> out;
        for (const auto& r : f.requests)
            if (const auto* o = std::get_if<halvex::OpenTab>(&r)) out.push_back(o->key);
        return out;
    }
    // Keeps only the titles; a test that needs the body of a toast takes it from the request
    // itself.
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (const auto& r : f.requests)
            if (const auto* t = std::get_if<halvex::request::ShowToast>(&r)) out.push_back(t->title);
        return out;
    }
};

TEST_F(Shown, ADoubleClickOnTheSimulatorRowOpensItsTab) {
    auto rows = [&](Ui& ui) { plugin->explorer_rows(f.ctx, "simulator", ui); };
    // Items and rectangles come from a drawn frame, so one frame has to run before the first
    // lookup or click.
    h.frame(rows);
    ASSERT_TRUE(h.item("Simulator"));
    EXPECT_FALSE(h.item("Bus")) << "a simulator shows only its own page";
    ASSERT_TRUE(h.item("Simulated cold room"));
    // Taken once and used for both clicks, so that they land on the same point and count as a
    // double click.
    const auto centre = h.rect("Simulator").centre();
    h.click(centre, rows);
    h.click(centre, rows);
    // Only the last key is compared, so the test does not fix how many tabs the two clicks ask
    // for.
    ASSERT_FALSE(opened().empty());
    EXPECT_EQ(opened().back(), proto::tab_key(proto::Simulator{}, "simulator"));
    plugin->tab_title(opened().back());
    EXPECT_EQ(plugin->tab_title(opened().back())->title, "Simulator");

    // Drops the tab requests of the double click, so that the single click on the device must
    // account for exactly one. The 10 in the expected key is the device's unit number.
    f.requests.clear();
    h.click(h.rect("Simulated cold room").centre(), rows);
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0], proto::tab_key(proto::Device{10}, "simulator"));
}

TEST_F(Shown, TheTcpClientShowsDevicesTrafficAndScan) {
    auto rows = [&](Ui& ui) { plugin->explorer_rows(f.ctx, "simulator-client", ui); };
    h.frame(rows);
    EXPECT_TRUE(h.item("Devices"));
    EXPECT_TRUE(h.item("Traffic"));
    EXPECT_TRUE(h.item("Scan"));
    EXPECT_FALSE(h.item("Bus"));
    // A search that names neither the connection nor a device hides every row.
    h.frame([&](Ui& ui) { plugin->explorer_rows_filtered(f.ctx, "simulator-client", "unit 99", ui); });
    EXPECT_FALSE(h.item("Devices"));
}

TEST_F(Shown, TheDeviceMenuDisablesPollingAndSavesIt) {
    // Copies the name, so it stays usable when the save below changes the statuses it was read
    // from.
    const auto device = mb_ui_test::PluginProbe::statuses(*plugin).connections().at(1).units.at(0).name;
    auto rows = [&](Ui& ui) { plugin->explorer_rows(f.ctx, "simulator-client", ui); };
    h.frame(rows);
    // Button 1 opens the context menu of the row. The menu's entries can be looked up only after
    // the next frame has drawn them.
    h.click(h.rect(device).centre(), rows, 1);
    h.frame(rows);
    ASSERT_TRUE(h.item("Registers"));
    EXPECT_TRUE(h.item("Block write"));
    EXPECT_TRUE(h.item("Copy as mbpoll command")) << "plain TCP";
    ASSERT_TRUE(h.item("Disable polling"));
    f.requests.clear();
    h.click(h.rect("Disable polling").centre(), rows);
    // Finishes the pending save and collects what it asks for in the same request list, which is
    // where toasts() then finds the message.
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*plugin, f.requests));
    EXPECT_EQ(toasts(), std::vector<std::string>{"unit 10 skipped by the scheduler"});
    // Checked twice on purpose: here in the running plug-in's store, and below in a store loaded
    // afresh from the folder, which shows that the change reached the disk.
    EXPECT_FALSE(mb_ui_test::PluginProbe::store(*plugin).saved("simulator-client")->devices.at(0).enabled);
    EXPECT_FALSE(mb_ui::store::ConnectionStore::load(dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings")
                     .connections.at(1)
                     .devices.at(0)
                     .enabled);
}

TEST_F(Shown, OnlyAClientsDeviceMenuReadsOrWritesAnAddress) {
    // A simulator serves its registers and has no master link that could read them; it has no
    // scheduler to skip a unit, and a saved change of its devices would stop it.
    for (const auto& [connection, through_link] : {std::pair{"simulator", false}, {"simulator-client", true}}) {
        const auto* status = PluginProbe::statuses(*plugin).find(connection);
        ASSERT_TRUE(status);
        auto rows = [&](Ui& ui) { plugin->explorer_rows(f.ctx, connection, ui); };
        h.frame(rows);
        h.click(h.rect(status->units.at(0).name).centre(), rows, 1);
        h.frame(rows);
        ASSERT_TRUE(h.item("Registers")) << connection;
        // Comparing with through_link lets one loop check both sides: the entry must be there for
        // the client and must be missing for the simulator.
        EXPECT_EQ(h.item("Read or write an address…").has_value(), through_link) << connection;
        EXPECT_EQ(h.item("Scan address ranges").has_value(), through_link) << connection;
        EXPECT_EQ(h.item("Block write").has_value(), through_link) << connection;
        EXPECT_EQ(h.item("Disable polling").has_value(), through_link) << connection;
        EXPECT_EQ(h.item("Remove device").has_value(), through_link) << connection;
        // Closes the menu and draws once more without it, so that the next round does not find
        // entries of this menu.
        h.press_key(tessel_ui::Key::Escape);
        h.frame(rows);
    }
}

TEST_F(Shown, TheSimulatorMenuOffersItsOwnEntriesAndDeleteAsksFirst) {
    // Draws the menu's entries straight into the frame, so no click is needed to open it first.
    auto menu = [&](Ui& ui) { plugin->connection_menu(f.ctx, "simulator", ui); };
    h.frame(menu);
    for (const char* shown : {"Simulator", "Record this connection", "Edit connection…", "Duplicate", "Connect",
                              "Delete connection…"})
        EXPECT_TRUE(h.item(shown)) << shown;
    for (const char* hidden : {"Bus", "Devices", "Traffic", "Scan unit IDs", "Read or write an address…", "Retry"})
        EXPECT_FALSE(h.item(hidden)) << hidden;
    h.click(h.rect("Delete connection…").centre(), menu);
    ASSERT_TRUE(mb_ui_test::PluginProbe::dialogs(*plugin).confirmation);
    EXPECT_EQ(mb_ui_test::PluginProbe::dialogs(*plugin).confirmation->title, "Delete connection");
    EXPECT_NE(mb_ui_test::PluginProbe::dialogs(*plugin).confirmation->message.find("the connection \"Simulator\"?"), std::string::npos);
    EXPECT_TRUE(mb_ui_test::PluginProbe::store(*plugin).saved("simulator")) << "nothing is deleted before the user confirms";

    // The confirmation is still pending, but these frames draw only the menu and not the dialogs,
    // so "Duplicate" can be clicked.
    f.requests.clear();
    h.click(h.rect("Duplicate").centre(), menu);
    ASSERT_TRUE(mb_ui_test::PluginProbe::settle_saves(*plugin, f.requests));
    EXPECT_EQ(toasts(), std::vector<std::string>{"Connection duplicated"});
    // The two example connections plus the copy make three. The copy is appended, so it sits at
    // index 2 while its source stays at index 0.
    ASSERT_EQ(mb_ui_test::PluginProbe::store(*plugin).connections.size(), 3u);
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*plugin).connections[2].name, mb_ui_test::PluginProbe::store(*plugin).connections[0].name + " (copy)");
}

// "Record this connection" and "Stop recording" only ask the application; the plug-in connects the
// connection when the application's recording of it starts, and a stop leaves a connection the
// user disconnected alone.
TEST_F(Shown, RecordConnectsOnlyWhenTheRecordingStarts) {
    // A named string and not a literal, because the cases below hold pointers to it; a null
    // pointer there means that nothing is being recorded.
    const std::string client = "simulator-client";
    struct Case {
        const char* what;
        const std::string* recording_before;
        const std::string* recording_after;
        long starts;
    };
    // Going from no recording to the client has to start it once; going from the client to no
    // recording must start nothing.
    const Case cases[] = {
        {"record", nullptr, &client, 1},
        {"stop recording", &client, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mb_ui_test::PluginProbe::recordings(*plugin).follow(c.recording_before);
        // Drops earlier commands after the initial state is set. The Start from the first case
        // would otherwise be counted in the second, which expects 0.
        PluginProbe::commands(*plugin).clear();
        f.requests.clear();
        // The same Record action is used in both cases and gives one toggle request each time;
        // whether it begins or ends a recording depends on the state followed before it.
        mb_ui::explorer::apply(plugin->page_ctx(), f.requests, {mb_ui::explorer::ExplorerAction::Record{client}});
        ASSERT_EQ(f.requests.size(), 1u);
        EXPECT_EQ(std::get<halvex::request::ToggleRecording>(f.requests[0]).connection, client);
        // The application toggles its recording; the plug-in's next frame follows it.
        mb_ui_test::PluginProbe::recordings(*plugin).follow(c.recording_after);
        EXPECT_EQ(std::ranges::count_if(mb_ui_test::PluginProbe::engine(*plugin).commands(),
                                        [&](const Command& command) {
                                            const auto* start = std::get_if<Command::Start>(&command.value);
                                            return start && start->id == client;
                                        }),
                  c.starts);
    }
}

TEST_F(Shown, TheClientMenuReadsAnAddressThroughIt) {
    auto menu = [&](Ui& ui) { plugin->connection_menu(f.ctx, "simulator-client", ui); };
    h.frame(menu);
    EXPECT_TRUE(h.item("Devices"));
    h.click(h.rect("Read or write an address…").centre(), menu);
    ASSERT_EQ(opened().size(), 1u);
    // The key carries the connection but no unit, unlike a device key such as Device{10}.
    EXPECT_EQ(opened()[0], proto::tab_key(proto::Address{}, "simulator-client"));
    EXPECT_EQ(plugin->tab_title(opened()[0])->title, "Any address");
}

TEST_F(Shown, APageTabShowsItsStandInAndKeepsTheUsersSubPage) {
    auto key = proto::tab_key(proto::Device{10}, "simulator");
    key.hint = "chart";
    h.frame([&](Ui& ui) { plugin->show_tab(f.ctx, key, ui); });
    // The state is looked up by connection and page, without the hint, so tabs asked for with
    // different hints share it. The reference is used across the later frames and relies on the
    // kept state staying in place.
    auto& state = std::get<mb_ui::plugin::DeviceViewState>(plugin->view_memory().kept({"simulator", proto::Device{10}}));
    EXPECT_EQ(state.page, mb_ui::device::Page::Chart);
    state.page = mb_ui::device::Page::Registers;  // the user moves to the register table
    h.frame([&](Ui& ui) { plugin->show_tab(f.ctx, key, ui); });
    // A hint takes effect when it changes, not on every frame; otherwise the unchanged "chart"
    // would pull the user back from the register table each time the tab is drawn.
    EXPECT_EQ(state.page, mb_ui::device::Page::Registers) << "the same sub-page asked again changes nothing";
    // A new hint is followed again. The "reg:" form carries a register address, so "reg:17" has to
    // set register_address to 17.
    key.hint = "reg:17";
    h.frame([&](Ui& ui) { plugin->show_tab(f.ctx, key, ui); });
    EXPECT_EQ(state.register_address, 17u);
}

TEST_F(Shown, AFailedLinkOffersRetryAndAReadOnlyDeviceNoBlockWrite) {
    // Writes the failure straight into the status, since no engine runs here that could report a
    // refused link.
    auto& client = *PluginProbe::statuses(*plugin).find(PluginProbe::statuses(*plugin).connections().at(1).id);
    client.error_class = "refused";
    client.read_only = true;
    auto menu = [&](Ui& ui) { plugin->connection_menu(f.ctx, "simulator-client", ui); };
    h.frame(menu);
    // After a failure, Retry takes the place of both Connect and Disconnect.
    EXPECT_TRUE(h.item("Retry"));
    EXPECT_FALSE(h.item("Connect"));
    EXPECT_FALSE(h.item("Disconnect"));

    const auto device = client.units.at(0).name;
    auto rows = [&](Ui& ui) { plugin->explorer_rows(f.ctx, "simulator-client", ui); };
    h.frame(rows);
    h.click(h.rect(device).centre(), rows, 1);
    h.frame(rows);
    ASSERT_TRUE(h.item("Registers"));
    // The same device offers "Block write" in the polling test above, so here the read-only flag
    // is what removes it.
    EXPECT_FALSE(h.item("Block write"));
}

TEST_F(Shown, ADeviceMenuOffersBlockWriteOnlyForAMapWithAWriteGroup) {
    // Works on a copy of the saved connection; the store sees the new map file only through the
    // upsert below.
    auto client = *mb_ui_test::PluginProbe::store(*plugin).saved("simulator-client");
    client.devices.at(0).map_file = "irrigation-plc.mbmap.json";
    ASSERT_TRUE(PluginProbe::store(*plugin).upsert(client));
    // Puts the map into the store's loaded maps under the name the device uses, so no map file has
    // to exist on disk.
    PluginProbe::store(*plugin).maps["irrigation-plc.mbmap.json"] =
        std::make_shared<const mb_core::Map>(mb_core::examples::irrigation_map());
    // The rows are drawn from the statuses and not from the store. Without marking them dirty and
    // refreshing, the menu would still go by the device's previous map.
    PluginProbe::statuses(*plugin).mark_dirty();
    mb_ui_test::PluginProbe::refresh_status(*plugin);
    const auto* status = PluginProbe::statuses(*plugin).find("simulator-client");
    ASSERT_TRUE(status);
    // Makes sure the new map name has arrived, so that the missing entry below is judged for the
    // irrigation map and not for the earlier one.
    ASSERT_EQ(status->units.at(0).map_file, "irrigation-plc.mbmap.json");
    auto rows = [&](Ui& ui) { plugin->explorer_rows(f.ctx, "simulator-client", ui); };
    h.frame(rows);
    h.click(h.rect(status->units.at(0).name).centre(), rows, 1);
    h.frame(rows);
    ASSERT_TRUE(h.item("Registers"));
    EXPECT_FALSE(h.item("Block write")) << "the irrigation map has no write group";
}

TEST_F(Shown, ScanUnitIdsShowsTheUnitIdToolAfterADevicesAddressRanges) {
    mb_ui::explorer::apply(plugin->page_ctx(), f.requests, {mb_ui::explorer::ExplorerAction::ScanRanges{"simulator-client", 10}});
    // Both scan tools share one kept state per connection. This reference is read again after the
    // click, to see that the menu entry switched the tool back from address ranges.
    const auto& scan = std::get<mb_ui::plugin::ScanViewState>(plugin->view_memory().kept({"simulator-client", proto::Scan{}}));
    ASSERT_EQ(scan.tool, mb_ui::plugin::ScanTool::AddressRanges);
    f.requests.clear();
    auto menu = [&](Ui& ui) { plugin->connection_menu(f.ctx, "simulator-client", ui); };
    h.frame(menu);
    h.click(h.rect("Scan unit IDs").centre(), menu);
    EXPECT_EQ(opened(), std::vector{proto::tab_key(proto::Scan{}, "simulator-client")});
    EXPECT_EQ(scan.tool, mb_ui::plugin::ScanTool::UnitIds);
}

// The copied line reads what the engine reads: no more at once than the connection allows, even
// when the map would read more.
TEST_F(Shown, TheMbpollLineReadsNoMoreThanTheConnectionAllows) {
    auto map = std::make_shared<mb_core::Map>();
    // The 50 registers at addresses 0 to 49 fit within this limit of 64, so only the connection's
    // limit of 16 can shorten the read, and the expected line has a count of 16.
    map->max_per_read = 64;
    for (std::uint16_t a = 0; a < 50; ++a) {
        mb_core::Register r;
        r.address = a;
        r.name = "r" + std::to_string(a);
        map->registers.push_back(r);
    }
    auto client = *mb_ui_test::PluginProbe::store(*plugin).saved("simulator-client");
    client.max_per_read = 16;
    client.devices.at(0).map_file = "wide.mbmap.json";
    ASSERT_TRUE(PluginProbe::store(*plugin).upsert(client));
    PluginProbe::store(*plugin).maps["wide.mbmap.json"] = std::shared_ptr<const mb_core::Map>(map);
    mb_ui::explorer::apply(plugin->page_ctx(), f.requests, {mb_ui::explorer::ExplorerAction::CopyMbpoll{"simulator-client", client.devices.at(0).unit}});
    ASSERT_EQ(f.requests.size(), 1u);
    const auto& toast = std::get<halvex::request::ShowToast>(f.requests[0]);
    // The space after 16 is part of the check: without it a count such as 160 would pass as well.
    EXPECT_NE(toast.body.find("-r 0 -c 16 "), std::string::npos) << toast.body;
}

TEST_F(Shown, TheMbpollLineOfACoilOnlyMapReadsCoils) {
    auto map = std::make_shared<mb_core::Map>();
    mb_core::Register coil;
    coil.address = 5;
    coil.name = "run";
    coil.kind = mb_core::RegisterKind::Coil;
    coil.type = mb_core::ValueType{};
    map->registers.push_back(coil);
    auto client = *mb_ui_test::PluginProbe::store(*plugin).saved("simulator-client");
    client.devices.at(0).map_file = "coils.mbmap.json";
    ASSERT_TRUE(PluginProbe::store(*plugin).upsert(client));
    PluginProbe::store(*plugin).maps["coils.mbmap.json"] = std::shared_ptr<const mb_core::Map>(map);
    mb_ui::explorer::apply(plugin->page_ctx(), f.requests, {mb_ui::explorer::ExplorerAction::CopyMbpoll{"simulator-client", 10}});
    ASSERT_EQ(f.requests.size(), 1u);
    const auto& toast = std::get<halvex::request::ShowToast>(f.requests[0]);
    EXPECT_EQ(toast.title, "mbpoll command copied");
    // In mbpoll, type 0 selects coils. The address 5 is expected unchanged, with no offset of one
    // added.
    EXPECT_NE(toast.body.find("-t 0 "), std::string::npos) << toast.body;
    EXPECT_NE(toast.body.find("-r 5 "), std::string::npos) << toast.body;

    f.requests.clear();
    // Asking to copy for an unknown unit still answers with a toast, unlike the polling and
    // removal actions below, which have to stay silent.
    mb_ui::explorer::apply(plugin->page_ctx(), f.requests, {mb_ui::explorer::ExplorerAction::CopyMbpoll{"simulator-client", 99}});
    EXPECT_EQ(std::get<halvex::request::ShowToast>(f.requests.at(0)).title, "No mbpoll command");
    f.requests.clear();
    mb_ui::explorer::apply(plugin->page_ctx(), f.requests, {mb_ui::explorer::ExplorerAction::SetPolling{"simulator-client", false, 99}});
    mb_ui::explorer::apply(plugin->page_ctx(), f.requests, {mb_ui::explorer::ExplorerAction::RemoveDevice{"simulator-client", 99}});
    EXPECT_TRUE(f.requests.empty()) << "a unit that is not on the connection changes and shows nothing";
}

}  // namespace
