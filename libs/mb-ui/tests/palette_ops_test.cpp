// The Modbus entries of the command palette on the seeded connections and maps, the discovery
// entry, and shutdown with a running engine and a recording.
#include <mb_ui/proto/palette.hpp>
#include "engine_wakes.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

using mb_ui_test::PluginProbe;

namespace {

// The plug-in is built without an engine, so the palette is made from the stored connections, maps
// and recordings alone. `dir` is declared before `plugin`: members are destroyed in reverse order,
// so the folder outlives the plug-in that uses it.
struct Palette : ::testing::Test {
    hvx_test::TempDir dir;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    void SetUp() override {
        mb_ui::plugin::PluginOptions o;
        o.start_engine = false;
        // Runs the scan on the calling thread before it reports success, so a recordings scan is
        // over once the call that started it returns, and the tests need no wait.
        o.spawn_scan = [](std::function<void()> body) {
            body();
            return true;
        };
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(mb_ui_test::folders_in(dir), o);
    }
    // Builds the list from a fresh view at each call. A test that changes the plug-in has to call
    // this again; the list it already holds serves as the "before" side of a comparison.
    std::vector<halvex::ProtocolAction> entries() const { return mb_ui::proto::palette_actions(plugin->view()); }
    // Writes a recording of the first connection started at `hhmmss` and lets the list be read again,
    // the scan running in place.
    void record(const std::string& hhmmss) {
        // This has to be the folder that `folders_in(dir)` gave the plug-in for its recordings,
        // otherwise the session count would stay at 0.
        const auto folder = dir.path() / "modbus" / "recordings";
        std::filesystem::create_directories(folder);
        // The time is the one part of the name that differs between calls: "091500" and "101500"
        // make two sessions, while a repeated time would overwrite the first file and leave the
        // count at 1. The stream is a temporary, so the file is closed at the end of this
        // statement, before the folder is read again.
        std::ofstream(folder / (mb_ui_test::PluginProbe::store(*plugin).connections.at(0).id + "-20260313-" + hhmmss + "-readings.csv"))
            << "time\n1\n";
        mb_ui_test::PluginProbe::recordings(*plugin).mark_stale();
        mb_ui_test::PluginProbe::recordings(*plugin).follow_scan();
    }
};

// Gives an empty string when the action carries something other than a `nav::Command`, such as an
// `OpenTab`, so a wrong kind of action fails the comparison instead of throwing.
std::string command_of(const halvex::ProtocolAction& a) {
    const auto* c = std::get_if<halvex::nav::Command>(&a.command);
    return c ? c->command : std::string();
}

TEST_F(Palette, GroupsInOrderWithTheFixedActionsFirst) {
    const auto list = entries();
    // Stops the test before the fixed positions are indexed; the highest one read below is 5.
    ASSERT_GE(list.size(), 7u);
    std::vector<int> ranks;
    // The ranks only have to be non-decreasing. Equal neighbours are entries of one group, and a
    // rank that drops means that a group was split or came too early.
    for (const auto& a : list) ranks.push_back(mb_ui::proto::group_rank(a.section));
    EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end())) << "Actions, Devices, Registers, Go to, Maps";
    EXPECT_EQ(list[0].title, "Scan for serial ports");
    EXPECT_EQ(command_of(list[0]), "ports");
    EXPECT_EQ(list[1].title, "Pause Modbus polling");
    EXPECT_EQ(list[2].shortcut, "F5");
    EXPECT_EQ(list[5].title, "Open Modbus recordings");
    EXPECT_EQ(list[5].detail, "0 sessions");
    // The entry at position 1 changes its title with the polling state; it is neither removed nor
    // moved, so the same index is read again below.
    mb_ui_test::PluginProbe::set_polling(*plugin, false);
    // One file checks the singular "1 session"; the second recording further down checks that the
    // plural comes back.
    record("091500");
    const auto paused = entries();
    EXPECT_EQ(paused[1].title, "Resume Modbus polling");
    EXPECT_EQ(paused[5].detail, "1 session");
    record("101500");
    EXPECT_EQ(entries()[5].detail, "2 sessions");
}

TEST_F(Palette, DevicesRegistersPagesAndMapsOfTheSavedConnections) {
    const auto list = entries();
    const auto* sim = mb_ui_test::PluginProbe::store(*plugin).saved("simulator");
    // The null check comes first, so `devices` is not touched when the connection is missing, and
    // `front()` below needs a device to be there.
    ASSERT_TRUE(sim && !sim->devices.empty());
    const auto& device = sim->devices.front();
    // `find_if` stops at the first Devices entry of this connection, so the title check also
    // expects the first saved device to be listed first.
    const auto unit = std::find_if(list.begin(), list.end(), [&](const auto& a) {
        return a.section == "Devices" && a.connection == sim->id;
    });
    ASSERT_NE(unit, list.end());
    EXPECT_EQ(unit->title, fmt::format("unit {} · {}", device.unit, device.name));
    // `std::get` throws if the entry holds another command, which fails the test. The key is built
    // from the unit number and the connection id, the same pair that the entry has to open.
    EXPECT_EQ(std::get<halvex::OpenTab>(unit->command).key, mb_ui::proto::tab_key(mb_ui::proto::Device{device.unit}, sim->id));
    const auto reg = std::find_if(list.begin(), list.end(), [&](const auto& a) {
        return a.section == "Registers" && a.connection == sim->id;
    });
    ASSERT_NE(reg, list.end());
    EXPECT_TRUE(reg->mono) << "register names in the monospace face";
    EXPECT_TRUE(command_of(*reg).starts_with("reg:")) << command_of(*reg);
    EXPECT_NE(reg->detail.find(fmt::format("unit {} · {}", device.unit, sim->name)), std::string::npos) << reg->detail;

    // Matches on the end of the title. The callers put " · " before the name, so a connection
    // whose longer name merely ends in the same words is not counted.
    const auto go_to = [&](std::string_view name) {
        return std::count_if(list.begin(), list.end(), [&](const auto& a) { return a.section == "Go to" && a.title.ends_with(name); });
    };
    EXPECT_EQ(go_to(" · " + sim->name), 0) << "the bench simulator has no Go to entries";
    const auto* client = mb_ui_test::PluginProbe::store(*plugin).saved("simulator-client");
    ASSERT_TRUE(client);
    EXPECT_EQ(go_to(" · " + client->name), 3);

    const auto maps = std::count_if(list.begin(), list.end(), [](const auto& a) { return a.section == "Maps"; });
    // One entry for each loaded map, whether or not a device uses it.
    EXPECT_EQ(std::size_t(maps), PluginProbe::store(*plugin).maps.size());
    const auto first_map = std::find_if(list.begin(), list.end(), [](const auto& a) { return a.section == "Maps"; });
    EXPECT_EQ(first_map->title, PluginProbe::store(*plugin).maps.begin()->first) << "maps by file name";

    // A device whose map is not loaded has its Devices entry and no Registers entries.
    const auto registers_before = std::count_if(list.begin(), list.end(), [](const auto& a) { return a.section == "Registers"; });
    // Takes the map out of the store in memory only; the device keeps its `map_file` name, which
    // now leads nowhere.
    PluginProbe::store(*plugin).maps.erase(device.map_file);
    const auto fewer = entries();
    // Asks for a drop and not for an exact number, because the size of the drop depends on the
    // registers in the map and on how many devices share it.
    EXPECT_LT(std::count_if(fewer.begin(), fewer.end(), [](const auto& a) { return a.section == "Registers"; }), registers_before);
    EXPECT_EQ(std::count_if(fewer.begin(), fewer.end(), [&](const auto& a) { return a.section == "Devices"; }),
              std::count_if(list.begin(), list.end(), [&](const auto& a) { return a.section == "Devices"; }));

    // The discovery entry comes from the plug-in directly and not from the palette list, yet it
    // carries the same "ports" command as the first palette entry.
    const auto discover = plugin->discover_action();
    ASSERT_TRUE(discover);
    EXPECT_EQ(discover->section, "Discover");
    EXPECT_EQ(command_of(*discover), "ports");
}

// A move has to show in the store in memory and in the file, and an unknown id has to be answered
// with a message.
TEST_F(Palette, MovingAConnectionStoresItsNewSite) {
    halvex_test::CtxFixture f;
    ASSERT_TRUE(plugin->move_connection(f.ctx, "simulator-client", "north"));
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*plugin).saved("simulator-client")->site, "north");
    // A second store loaded from the same three folders knows just what is on disk, so a move made
    // in memory alone would be caught here.
    const auto reread = mb_ui::store::ConnectionStore::load(mb_ui_test::PluginProbe::store(*plugin).data_dir, mb_ui_test::PluginProbe::store(*plugin).maps_dir, mb_ui_test::PluginProbe::store(*plugin).recordings_dir);
    const auto it = std::find_if(reread.connections.begin(), reread.connections.end(), [](const auto& c) { return c.id == "simulator-client"; });
    ASSERT_NE(it, reread.connections.end());
    EXPECT_EQ(it->site, "north") << "written to connections.json";
    // The id may have vanished between the drop and the call. The result then holds an error text
    // and no connection is created for it.
    const auto gone = plugin->move_connection(f.ctx, "deleted-meanwhile", "north");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "no saved connection has this id");
}

// A move that cannot be written is not done: the lists the shell merges keep the connection in its
// old site, as the file does, and the next save writes that site again.
TEST_F(Palette, AMoveThatIsNotWrittenLeavesTheConnectionInItsSite) {
    halvex_test::CtxFixture f;
    auto& store = PluginProbe::store(*plugin);
    const std::filesystem::path file = store.connections_file();
    // A copy of the text, so that it still holds the old site if a move changes the connection in
    // the store.
    const std::string site = mb_ui_test::PluginProbe::store(*plugin).saved("simulator-client")->site;
    // If the connection already were in "north", a refused move would look the same as a completed
    // one.
    ASSERT_NE(site, "north");
    // Reads the site through the list that the plug-in hands out, not through the store. A missing
    // connection yields a text that equals no site, so it fails the comparison with a readable
    // message.
    auto listed_site = [&] {
        const auto list = plugin->connections();
        const auto it = std::find_if(list.begin(), list.end(), [](const auto& c) { return c.id == "simulator-client"; });
        return it == list.end() ? std::string("(not listed)") : it->site;
    };
    // `apply` puts an obstacle in the way of saving and `lift` takes it away again. Each case has
    // to leave saving possible, since the same store goes on to the next one.
    struct Case {
        const char* block;
        std::function<void()> apply, lift;
    };
    // The first case is refused by the store's own flag, the second by the file system, so both
    // ways for a save to fail are covered.
    const Case cases[] = {
        {"saving refused", [&] { store.save_blocked = "connections.json cannot be read"; }, [&] { store.save_blocked.reset(); }},
        {"a folder where the file goes",
         [&] {
             // The file has to go first, because a directory cannot be created under a name that a
             // file holds. After `lift` nothing is there until the store saves again.
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         },
         [&] { std::filesystem::remove(file); }},
    };
    for (const auto& c : cases) {
        c.apply();
        const auto moved = plugin->move_connection(f.ctx, "simulator-client", "north");
        ASSERT_FALSE(moved) << c.block;
        EXPECT_FALSE(moved.error().empty()) << c.block;
        EXPECT_EQ(listed_site(), site) << c.block;
        c.lift();
        // Writes whatever the store holds in memory. Had the failed move left "north" there, this
        // save would carry it into the file and the reload below would find it.
        ASSERT_TRUE(store.save()) << c.block;
        const auto reread = mb_ui::store::ConnectionStore::load(store.data_dir, store.maps_dir, store.recordings_dir);
        const auto it = std::find_if(reread.connections.begin(), reread.connections.end(), [](const auto& p) { return p.id == "simulator-client"; });
        ASSERT_NE(it, reread.connections.end()) << c.block;
        EXPECT_EQ(it->site, site) << c.block << ": the next save does not bring the move in";
    }
}

// Uses the default options, so a real engine starts with the plug-in. The recording has to be
// running before the stop, otherwise its absence afterwards would prove nothing.
TEST(PluginShutdown, ClosesTheRecordingAndStopsTheEngine) {
    hvx_test::TempDir dir;
    mb_ui::plugin::ModbusPlugin plugin(mb_ui_test::folders_in(dir));
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    // Taken before the shutdown, so the state that the engine left behind can still be read once
    // it has stopped.
    const auto shared = mb_ui_test::PluginProbe::engine(plugin).shared();
    mb_ui_test::Wakes wakes;
    // The handle is in place before the command is sent, so the wait below can be woken by the
    // change that starts the recording.
    mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle());
    mb_ui_test::PluginProbe::engine(plugin).send({mb_engine::engine::Command{mb_engine::engine::Command::StartRecording{"simulator", dir / "rec"}}});
    ASSERT_TRUE(wakes.until([&] { return shared->read([](const auto& s) { return s.recording.has_value(); }); },
                            std::chrono::seconds(10)))
        << "the recording runs";
    plugin.shutdown();
    // The two reads below look at different states: `shared` is the stopped engine's own, where
    // the recording must be gone, and `read_state` is what callers get once no engine runs.
    EXPECT_FALSE(mb_ui_test::PluginProbe::engine(plugin).running());
    EXPECT_FALSE(shared->read([](const auto& s) { return s.recording.has_value(); })) << "the recording was closed first";
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(plugin).read_state([](const auto& s) { return s.connections.empty(); })) << "an empty state afterwards";
    plugin.shutdown();  // a second stop does nothing
}

}  // namespace
