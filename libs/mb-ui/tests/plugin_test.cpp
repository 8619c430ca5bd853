/*
 * Drives the plug-in with ticks and drawn tabs, then checks its connection lists, statuses,
 * requests and settings file. One test lets a simulator and a client talk through a real engine:
 * opening a page sends the commands, repaint wakes signal progress, and a further tick brings the
 * result into the plug-in's lists. Tests that need no engine switch it off through the options.
 * The secret tests work without a plug-in: a cell filled with a store feeds a lookup, which may
 * wait on another thread and has to keep the store alive while it reads.
 */
#include <mb_ui/store/connections_file.hpp>
#include <mb_ui/plugin/hooks.hpp>
#include "engine_wakes.hpp"

#include <mb_ui/proto/palette.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/blocking_secrets.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>


#include <condition_variable>
#include <mutex>
#include <thread>

using mb_ui_test::PluginProbe;

namespace {

using namespace std::chrono_literals;
using mb_engine::conn::ConnState;
using mb_engine::shared::EngineState;

using mb_ui_test::folders_in;
using mb_ui_test::Wakes;

TEST(ModbusPluginEndToEnd, TheBenchSimulatorServesAndItsReadingsReachTheSharedState) {
    hvx_test::TempDir dir;
    const auto folders = folders_in(dir);
    // A first start seeds the examples; they are moved to a reserved port so that parallel runs never meet.
    {
        // Loading from empty folders yields the examples. The pair is then written before the
        // plug-in is constructed, because the plug-in loads its connections when it is built.
        const auto seeded = mb_ui::store::ConnectionStore::load(folders.data, folders.maps, folders.recordings);
        ASSERT_EQ(seeded.connections, mb_ui::store::example_connections());
        ASSERT_TRUE(mb_ui_test::seed_bench_pair(folders));
    }
    mb_ui::plugin::ModbusPlugin plugin(folders);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    Wakes wakes;
    // Set before the page is opened, so that the engine's changes can wake the wait below.
    mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle());

    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());
    ASSERT_EQ(plugin.connections().size(), 2u);
    // A tick alone connects nothing; the client stays unconnected until its page is drawn.
    EXPECT_EQ(plugin.connections()[1].state, halvex::LinkState::NotConnected);

    // Opening the client's page connects it, and the flush starts the simulator first.
    harness.frame([&](tessel_ui::Ui& ui) {
        plugin.show_tab(f.ctx, mb_ui::proto::tab_key(mb_ui::proto::Bus{}, "simulator-client"), ui);
    });
    // Becomes true when the simulator serves, the client is connected and each reading of its
    // first unit has a value. It runs again after wakes, so it has to return false, not fail,
    // while a connection or its units are still missing.
    auto read_in = [&] {
        return mb_ui_test::PluginProbe::engine(plugin).read_state([](const EngineState& s) {
            const auto* sim = s.connection("simulator");
            const auto* client = s.connection("simulator-client");
            if (!sim || !client || !std::holds_alternative<ConnState::Serving>(sim->state.value)) return false;
            if (!std::holds_alternative<ConnState::Connected>(client->state.value) || client->units.empty()) return false;
            const auto& readings = client->units[0].readings;
            // `all_of` is true for an empty list, so without the check before it the wait could
            // end before a single reading was there.
            return !readings.empty() && std::all_of(readings.begin(), readings.end(), [](const auto& r) { return r.has_value(); });
        });
    };
    ASSERT_TRUE(wakes.until(read_in)) << "the simulator serves and the client's readings arrive";

    // The wait watched the engine's state. The plug-in's own lists and statuses are read after
    // another tick, which brings them up to that state.
    plugin.tick(f.ctx, harness.ctx());
    const auto listed = plugin.connections();
    EXPECT_EQ(listed[0].state, halvex::LinkState::Serving);
    EXPECT_EQ(listed[1].state, halvex::LinkState::Connected);
    // The sizes are asserted before `[1]` and `units[0]` are used, since these do not check their
    // range.
    ASSERT_EQ(mb_ui_test::PluginProbe::statuses(plugin).connections().size(), 2u);
    EXPECT_TRUE(mb_ui_test::PluginProbe::statuses(plugin).connections()[1].up);
    ASSERT_EQ(mb_ui_test::PluginProbe::statuses(plugin).connections()[1].units.size(), 1u);
    EXPECT_EQ(mb_ui_test::PluginProbe::statuses(plugin).connections()[1].units[0].health, mb_ui::plugin::UnitHealth::Ok);
    EXPECT_EQ(mb_ui_test::PluginProbe::statuses(plugin).connections()[1].units[0].registers, 18u);
    plugin.shutdown();
}

// With the engine off the plug-in still lists, titles and draws its pages from the saved
// connections.
TEST(ModbusPlugin, WorksWithoutAnEngineAndDropsItsCommands) {
    hvx_test::TempDir dir;
    mb_ui::plugin::PluginOptions options;
    options.start_engine = false;
    mb_ui::plugin::ModbusPlugin plugin(folders_in(dir), options);
    EXPECT_FALSE(mb_ui_test::PluginProbe::engine(plugin).running());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());
    harness.frame([&](tessel_ui::Ui& ui) {
        plugin.show_tab(f.ctx, mb_ui::proto::tab_key(mb_ui::proto::Simulator{}, "simulator"), ui);
    });
    // Drawing the page gives the plug-in a reason to send commands. With no engine to take them
    // they must not pile up, or a later start could act on old ones.
    EXPECT_TRUE(mb_ui_test::PluginProbe::engine(plugin).commands().empty());
    ASSERT_EQ(plugin.connections().size(), 2u);
    EXPECT_EQ(plugin.connections()[0].state, halvex::LinkState::NotConnected);
    EXPECT_EQ(mb_ui_test::PluginProbe::statuses(plugin).connections().at(0).units.at(0).health, mb_ui::plugin::UnitHealth::Offline);
    EXPECT_TRUE(plugin.problem_rows().empty());
    // The title comes from the saved connection and its device, so it needs no engine. For a
    // connection id that is not saved the result is empty.
    EXPECT_EQ(plugin.tab_title(mb_ui::proto::tab_key(mb_ui::proto::Device{10}, "simulator"))->title,
              "unit 10 · Simulated cold room");
    EXPECT_FALSE(plugin.tab_title(mb_ui::proto::tab_key(mb_ui::proto::Bus{}, "nobody")));
}

// A page's context made while the engine ran reads the plug-in's own state once the engine is
// stopped ("Stop engine"), never the state of the engine that is gone.
TEST(ViewContext, ReadsTheIdleStateOnceTheEngineStops) {
    hvx_test::TempDir dir;
    mb_ui::plugin::ModbusPlugin plugin(folders_in(dir));
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    // Made before the stop on purpose: the view has to choose the state at each read and may not
    // hold on to the one it saw when it was made.
    mb_ui::plugin::ViewCtx view = plugin.page_ctx();
    mb_ui_test::PluginProbe::engine(plugin).stop();
    ASSERT_FALSE(mb_ui_test::PluginProbe::engine(plugin).running());
    // 42 is just a mark. Reading it back through the old view shows that the plug-in's own state
    // was read.
    PluginProbe::idle_state(plugin).version = 42;
    EXPECT_EQ(view.read_state([](const EngineState& s) { return s.version; }), 42u);
}

TEST(ModbusPlugin, TellsTheUserOnceThatItsConnectionsFileWasMovedAside) {
    hvx_test::TempDir dir;
    const auto folders = folders_in(dir);
    // JSON that breaks off in the middle, so parsing fails although the file exists.
    hvx_test::write_text(folders.data / "connections.json", "[{\"id\": ");
    mb_ui::plugin::PluginOptions options;
    options.start_engine = false;
    mb_ui::plugin::ModbusPlugin plugin(folders, options);
    // A damaged file gives an empty list, not the examples that a first start would seed.
    EXPECT_TRUE(plugin.connections().empty());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());
    // The second tick must add nothing: one request after two ticks shows that the message is
    // given once and not with each frame.
    plugin.tick(f.ctx, harness.ctx());
    ASSERT_EQ(f.requests.size(), 1u);
    const auto& toast = std::get<halvex::request::ShowToast>(f.requests[0]);
    EXPECT_EQ(toast.title, "Saved Modbus connections could not be read");
    // Checks only the fixed start of the new file name; what follows the last hyphen is left open.
    EXPECT_NE(toast.body.find("connections.json.bad-"), std::string::npos) << toast.body;
    EXPECT_EQ(toast.kind, halvex::Tone::Warning);
}

TEST(ModbusPlugin, SwitchesNotationAndSavesSettings) {
    hvx_test::TempDir dir;
    const auto folders = folders_in(dir);
    mb_ui::plugin::PluginOptions options;
    options.start_engine = false;
    mb_ui::plugin::ModbusPlugin plugin(folders, options);
    const auto settings = folders.data / "settings.json";
    // Wrong case, too many characters and no character at all. Each is refused before anything is
    // written, so the settings file does not even come into being and the notation stays "0".
    for (auto refused : {"X", "10", ""}) plugin.set_notation(refused);
    EXPECT_FALSE(std::filesystem::exists(settings));
    EXPECT_EQ(plugin.notation_options()->current, "0");
    plugin.set_notation("x");
    EXPECT_EQ(mb_ui_test::PluginProbe::settings(plugin).notation, mb_core::Notation::Modicon);
    EXPECT_EQ(plugin.notation_options()->current, "x");
    // Read from the file while the plug-in is still running: a change of notation is saved at once
    // and does not wait for the shutdown.
    EXPECT_EQ(mb_ui::plugin::read_settings(settings).notation, mb_core::Notation::Modicon);

    // "newmap" is offered for the Project section as a whole, and neither for a single connection
    // nor in the Browse section.
    EXPECT_EQ(plugin.section_actions(halvex::SideSection::Project, std::nullopt).at(0).command, "newmap");
    EXPECT_TRUE(plugin.section_actions(halvex::SideSection::Project, "simulator").empty());
    EXPECT_TRUE(plugin.section_actions(halvex::SideSection::Browse, std::nullopt).empty());

    mb_ui_test::PluginProbe::set_polling(plugin, false);
    // The polling switch was set through the probe, so the value read from the file below was put
    // there by the shutdown at the latest.
    plugin.shutdown();
    EXPECT_FALSE(mb_ui::plugin::read_settings(settings).polling);
}

TEST(SshSecretSource, WaitsForTheStoreThenReadsTheNamedEntry) {
    auto cell = std::make_shared<mb_ui::plugin::SecretCell>();
    auto lookup = mb_ui::plugin::ssh_secret_source(cell, 10s);
    hvx_core::MemorySecrets store;
    ASSERT_TRUE(store.write("modbus/plant-a/ssh-key-passphrase", hvx_core::Secret("p1")));
    // The thread may fill the cell before or after the lookup starts. Both orders have to give the
    // passphrase, as long as the store arrives within the 10 seconds.
    std::thread filler([&] { cell->set(&store); });
    auto read = lookup("plant-a", true);
    filler.join();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, "p1");
    // Only the key passphrase was written. The password is looked up successfully and found
    // absent, which is a value holding `nullopt` and not an error.
    EXPECT_EQ(lookup("plant-a", false).value(), std::nullopt);
    EXPECT_EQ(mb_ui::plugin::ssh_secret_name("plant-a", false), "modbus/plant-a/ssh-password");

    // This cell is never filled, so the lookup gives up after 1 ms and returns an error; a
    // connection attempt would otherwise hang on it.
    auto never = mb_ui::plugin::ssh_secret_source(std::make_shared<mb_ui::plugin::SecretCell>(), 1ms);
    EXPECT_FALSE(never("plant-a", false));

    // The waker does nothing until the window's handle is there.
    auto repaint = std::make_shared<mb_ui::plugin::RepaintCell>();
    int wakes = 0;
    auto waker = mb_ui::plugin::repaint_waker(repaint);
    waker();
    repaint->set(hvx_core::RepaintHandle([&] { ++wakes; }));
    waker();
    // 1 and not 2: the call made before the handle was set is dropped, not kept for later.
    EXPECT_EQ(wakes, 1);
}

TEST(SshSecretSource, ALookupStillRunningWhenItsOwnersAreGoneKeepsTheStoreAlive) {
    auto probe = std::make_shared<hvx_test::StoreProbe>();
    // The application's store, handed to the plug-in by reference with its first frame.
    std::shared_ptr<hvx_core::SecretStore> store = std::make_shared<hvx_test::BlockingSecrets>(probe);
    auto cell = std::make_shared<mb_ui::plugin::SecretCell>();
    // The cell takes a bare pointer even though a `shared_ptr` owns this store. The checks below
    // show that the lookup shares that ownership all the same; the test above also passes a store
    // on the stack.
    cell->set(store.get());
    // The worker nobody waits for at exit holds the only lookup.
    std::thread worker([lookup = mb_ui::plugin::ssh_secret_source(cell, 10s)] { (void)lookup("plant-a", false); });
    // The owners may let go only once the read is under way, otherwise the test would not reach
    // the case it is about.
    ASSERT_TRUE(probe->wait_until_reading());
    // The plug-in and then the application let go while the read waits in the store.
    cell.reset();
    store.reset();
    EXPECT_FALSE(probe->is_destroyed()) << "the store went while a lookup was reading it";
    // The release has to come before the join, since the worker is blocked in the store until
    // then. The last check has to follow the join, because the worker's lookup is gone only when
    // the thread has ended.
    probe->release();
    worker.join();
    EXPECT_FALSE(probe->was_destroyed_while_reading());
    EXPECT_TRUE(probe->is_destroyed()) << "the last holder lets the store go";
}

}  // namespace
