/*
 * Drives a real MqttPlugin through tick, run_command, move_connection and tab drawing, and judges
 * it by three results: the requests gathered in CtxFixture, the plug-in's store and the files
 * under a temporary folder. The two end-to-end tests run the engine and the bench simulator, which
 * answer on their own time, so they poll with until() and end with shutdown(). The MqttPlugin
 * tests switch the engine off and check decisions that need no session. Requests pile up across
 * calls, so a test clears them before the step it wants to count. A death test at the end builds
 * the plug-in in a process with no room for another thread.
 */
#include <mqtt_ui/proto/tab_key.hpp>
#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/store/samples.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include "engine_wait.hpp"
#include "seed_samples.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>

#include <sys/resource.h>

namespace {

using mqtt_ui_test::PluginProbe;

using namespace std::chrono_literals;
using mqtt_ui::plugin::MqttPlugin;
namespace icons = tessel_ui::icons;

// Neither path is created here, nor is the mqtt folder above them, which is what lets a test
// assert that a first start leaves no such folder behind.
mqtt_ui::plugin::Paths paths_in(const hvx_test::TempDir& dir) {
    return {dir / "mqtt" / "connections.json", dir / "mqtt" / "recordings"};
}

using mqtt_ui_test::until;

// The simulator's connection `id` points at the bench broker's port, in memory and on disk, and the
// frame revealed it in the explorer, then opened its simulator tab.
void expect_simulator_connection(MqttPlugin& plugin, const std::vector<halvex::PluginRequest>& requests,
                                 const std::string& id) {
    // The port is read from the running simulator, not fixed. Callers first wait until sim_port()
    // has a value, since dereferencing an empty optional is undefined.
    const std::string url = fmt::format("mqtt://localhost:{}", *PluginProbe::sim_port(plugin));
    const auto& saved = PluginProbe::store(plugin).profiles;
    const auto sim = std::find_if(saved.begin(), saved.end(), [&](const mqtt_ui::store::Profile& p) { return p.id == id; });
    // An ASSERT returns from this helper alone and the calling test carries on. It has to precede
    // the uses of sim below, which would otherwise dereference end().
    ASSERT_NE(sim, saved.end()) << id;
    EXPECT_TRUE(sim->sim);
    EXPECT_EQ(sim->url, url);
    // The file is parsed again from store_path, so a URL changed in memory but not saved is caught
    // here.
    const auto on_disk = mqtt_ui::store::load_connections_file(PluginProbe::store(plugin).store_path).profiles;
    const auto stored = std::find_if(on_disk.begin(), on_disk.end(), [&](const mqtt_ui::store::Profile& p) { return p.id == id; });
    ASSERT_NE(stored, on_disk.end()) << "saved";
    EXPECT_EQ(stored->url, url);
    // The count guards the indexing below and requires the caller to clear earlier requests, such
    // as the start toast, before the tick that sets up the connection. The order matters too:
    // reveal first, then open.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(std::get<halvex::request::RevealConnection>(requests[0]).connection, id);
    EXPECT_EQ(std::get<halvex::OpenTab>(requests[1]).key, mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Sim, id));
}

// One plug-in and one connection run through the whole test and each stage builds on the one
// before: quiet first tick, simulator start, topics, fault badge, recording. The stages cannot be
// reordered or run alone.
TEST(MqttPluginEndToEnd, TheSimulatorProfileReachesTheBenchBrokerAndSimulatedTopicsArrive) {
    hvx_test::TempDir dir;
    MqttPlugin plugin(paths_in(dir));
    ASSERT_TRUE(PluginProbe::engine_running(plugin));
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());
    EXPECT_TRUE(plugin.connections().empty()) << "no samples on a first start";
    EXPECT_FALSE(std::filesystem::exists(dir / "mqtt")) << "and nothing written";
    EXPECT_TRUE(f.requests.empty());

    // Right after the command the toast is the single request. The reveal and open requests are
    // expected from the tick further down, once the broker has a port to point the connection at.
    plugin.run_command(f.ctx, "sim-start");
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(std::get<halvex::request::ShowToast>(f.requests[0]).title, "Starting the MQTT simulator");
    f.requests.clear();
    ASSERT_TRUE(until(plugin, [&] { return PluginProbe::sim_port(plugin).has_value(); })) << "the bench broker listens";
    plugin.tick(f.ctx, harness.ctx());
    expect_simulator_connection(plugin, f.requests, "mqsim");
    EXPECT_EQ(PluginProbe::store(plugin).profiles.size(), 1u) << "the simulator's connection alone";
    f.requests.clear();
    // Just a bool leaves read(), so no pointer into the shared state outlives the call. A
    // connection that has no entry yet counts as false, which lets until() poll from the start.
    auto topics_seen = [&] {
        return PluginProbe::engine(plugin)->shared()->read([](const mqtt_engine::shared::State& s) {
            const auto* c = s.find("mqsim");
            if (!c) return false;
            bool sparkplug = false, json = false;
            // The flags add up over the topics, because one topic cannot start with both prefixes:
            // spBv1.0/Bench/x sets the first and bench/x the second.
            for (const auto& [topic, entry] : c->topics) {
                sparkplug = sparkplug || topic.starts_with("spBv1.0/Bench/");
                json = json || topic.starts_with("bench/");
            }
            return sparkplug && json;
        });
    };
    ASSERT_TRUE(until(plugin, topics_seen)) << "simulated Sparkplug and JSON topics arrive";
    EXPECT_TRUE(plugin.is_connected("mqsim"));
    EXPECT_EQ(plugin.connections()[0].state, halvex::LinkState::Serving) << "up on the bench simulator";

    // A fault switched on in the bench simulator shows on the Simulator row of its connection.
    const auto simulator_badge = [&] {
        // Missing rows or another row in front give an empty string, so polling goes on until the
        // Simulator row is there. A Simulator row without a badge makes at(0) throw.
        const auto rows = PluginProbe::rows_of(plugin, "mqsim", 0);
        return rows && !rows->empty() && rows->front().label == "Simulator" ? rows->front().badges.at(0).text : std::string();
    };
    EXPECT_EQ(simulator_badge(), "serving");
    // send() hands the command over and the badge follows later, hence the polling. Switching the
    // same fault off again must bring back "serving", and it leaves the simulator undisturbed for
    // the recording stage.
    ASSERT_TRUE(PluginProbe::engine(plugin)->send(mqtt_engine::EngineCommand{mqtt_engine::EngineCommand::SimFault{mqtt_engine::sim::SimFault::DropSparkplugMessage, true}}));
    ASSERT_TRUE(until(plugin, [&] { return simulator_badge() == "1 fault"; }));
    ASSERT_TRUE(PluginProbe::engine(plugin)->send(mqtt_engine::EngineCommand{mqtt_engine::EngineCommand::SimFault{mqtt_engine::sim::SimFault::DropSparkplugMessage, false}}));
    ASSERT_TRUE(until(plugin, [&] { return simulator_badge() == "serving"; }));

    // The application's record toggle names the connection: a recording starts; when the toggle
    // goes, it stops and its folder is written out.
    const std::string recorded = "mqsim";
    // The context holds a pointer to the string, so recorded must outlive the ticks that read it.
    // A null pointer means the toggle is off.
    f.ctx.recording = &recorded;
    f.ctx.now_ms = std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch()).count());
    plugin.tick(f.ctx, harness.ctx());
    auto state_is = [&](mqtt_engine::RecordingState state) {
        // A status without packets does not count, so both waits also prove that traffic was
        // captured and not merely that the state changed. No status at all counts as not there
        // yet.
        const auto status = PluginProbe::engine(plugin)->shared()->recording_status("mqsim");
        return status && status->state == state && status->packets > 0;
    };
    ASSERT_TRUE(until(plugin, [&] { return state_is(mqtt_engine::RecordingState::Recording); }));
    plugin.tick(f.ctx, harness.ctx());
    EXPECT_TRUE(f.requests.empty()) << "a running recording raises no notice";
    f.ctx.recording = nullptr;
    // The cleared toggle reaches the plug-in with this tick. The stop then completes in the
    // engine, so the Complete state has to be polled for.
    plugin.tick(f.ctx, harness.ctx());
    ASSERT_TRUE(until(plugin, [&] { return state_is(mqtt_engine::RecordingState::Complete); }));
    const auto status = PluginProbe::engine(plugin)->shared()->recording_status("mqsim");
    // The folder is optional, so it is asserted before the lines below dereference it.
    ASSERT_TRUE(status->folder);
    EXPECT_TRUE(std::filesystem::is_directory(*status->folder));
    EXPECT_EQ(status->folder->parent_path(), dir / "mqtt" / "recordings");
    // The harness and the context were declared after the plug-in and are destroyed before it.
    // Stopping here ends the engine's work while both still exist.
    plugin.shutdown();
}

// A stored simulator connection is pointed at the broker's port as well; a connection of the user's
// that carries the sample's id is left alone and the simulator's gets an id of its own.
TEST(MqttPluginEndToEnd, TheStoredSimulatorConnectionFollowsTheBrokersPort) {
    // The first sample is an ordinary connection, not the simulator's. Under the id "mqsim" it
    // occupies the id that the simulator's connection would otherwise take.
    mqtt_ui::store::Profile users = mqtt_ui::store::sample_profiles()[0];
    users.id = "mqsim";
    // id is the one the simulator's connection must end up with, and saved is how many profiles
    // the store holds afterwards.
    struct Case {
        const char* name;
        std::vector<mqtt_ui::store::Profile> stored;
        std::string id;
        std::size_t saved;
    };
    // The three samples already include the simulator's "mqsim", which is reused, so the count
    // stays 3. In the second case "mqsim" belongs to the user, so "mqsim-2" is added beside it: 1
    // + 1 = 2.
    const Case cases[] = {
        {"samples_stored", mqtt_ui::store::sample_profiles(), "mqsim", 3},
        {"id_taken", {users}, "mqsim-2", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hvx_test::TempDir dir;
        // The file has to be in place before the plug-in is built, because the store is already
        // filled when the constructor returns.
        hvx_test::write_text(dir / "mqtt" / "connections.json", mqtt_ui::store::store_text(c.stored));
        MqttPlugin plugin(paths_in(dir));
        tessel_ui::testing::Harness harness;
        halvex_test::CtxFixture f;
        plugin.run_command(f.ctx, "sim-start");
        ASSERT_TRUE(until(plugin, [&] { return PluginProbe::sim_port(plugin).has_value(); }));
        // Drops the start toast, so that the helper's count of two requests holds for the tick
        // that follows.
        f.requests.clear();
        plugin.tick(f.ctx, harness.ctx());
        expect_simulator_connection(plugin, f.requests, c.id);
        EXPECT_EQ(PluginProbe::store(plugin).profiles.size(), c.saved);
        EXPECT_EQ(PluginProbe::store(plugin).profiles.front(), c.stored.front()) << "the first stored connection is unchanged";
        plugin.shutdown();
    }
}

// A connection's tab is named by its page, with the page's icon; the shell puts the connection's
// name under it. Only the simulator's connection has a simulator tab.
TEST(MqttPlugin, EachTabIsTitledByItsPage) {
    hvx_test::TempDir dir;
    mqtt_ui_test::seed_samples(dir / "mqtt" / "connections.json");
    // Titles come from the stored profiles and the tab key, so no engine is needed.
    MqttPlugin plugin(paths_in(dir), mqtt_ui::plugin::PluginOptions{.start_engine = false});
    using mqtt_ui::plugin::WorkspaceTab;
    struct Case {
        WorkspaceTab tab;
        const char* title;
        halvex::Glyph icon;
    };
    const Case cases[] = {
        {WorkspaceTab::Session, "Session", icons::plug},
        {WorkspaceTab::Topics, "Topics", icons::rss},
        {WorkspaceTab::Sparkplug, "Sparkplug", icons::radio_tower},
        {WorkspaceTab::Packets, "Packets", icons::arrow_left_right},
        {WorkspaceTab::Subs, "Subscriptions", icons::list_filter},
        {WorkspaceTab::Sim, "Simulator", icons::flask_conical},
    };
    for (const auto& c : cases) {
        const auto title = plugin.tab_title(mqtt_ui::proto::tab_key(c.tab, "mqsim"));
        ASSERT_TRUE(title) << c.title;
        EXPECT_EQ(*title, (halvex::TabTitle{c.icon, c.title, false}));
    }
    // "broker" is stored but is not the simulator's, so it has a Topics tab and no Simulator tab.
    // "gone" is not stored, so even a page that other connections have gives no title.
    EXPECT_TRUE(plugin.tab_title(mqtt_ui::proto::tab_key(WorkspaceTab::Topics, "broker")));
    EXPECT_FALSE(plugin.tab_title(mqtt_ui::proto::tab_key(WorkspaceTab::Sim, "broker"))) << "not the simulator's";
    EXPECT_FALSE(plugin.tab_title(mqtt_ui::proto::tab_key(WorkspaceTab::Topics, "gone")));
}

// The same two refusals are reached along three roads: a direct connect through the probe, the
// connect: command, and drawing the Session tab. A new way to connect that skips the guard would
// need a check of its own here.
TEST(MqttPlugin, ThePasswordGuardHoldsOnEveryRoad) {
    hvx_test::TempDir dir;
    {
        auto samples = mqtt_ui::store::sample_profiles();
        samples[0].url = "mqtt://127.0.0.1:1";  // live plant, user name, plain TCP
        // Both halves are needed for the "tele" refusal: a user name to log in with and a
        // certificate check that is switched off. The entry's tls member must be present to be
        // written through.
        samples[2].identity = mqtt_ui::store::Username{"ops"};
        samples[2].tls->verify = false;
        hvx_test::write_text(dir / "mqtt" / "connections.json", mqtt_ui::store::store_text(samples));
    }
    MqttPlugin plugin(paths_in(dir), mqtt_ui::plugin::PluginOptions{.start_engine = false});
    // The engine is off, yet the answers differ by connection, so the refusal is decided from the
    // profile before any session exists. Success for "mqsim" therefore means that the guard let it
    // pass, not that a session is up.
    EXPECT_EQ(PluginProbe::connect(plugin, "broker").error(), "Not sent: a password over plain TCP to a live plant");
    EXPECT_EQ(PluginProbe::connect(plugin, "tele").error(), "Not sent: the broker certificate is not verified");
    EXPECT_EQ(PluginProbe::connect(plugin, "nobody").error(), "no connection nobody");
    EXPECT_TRUE(PluginProbe::connect(plugin, "mqsim"));

    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    // The later count of two also covers this tick, which must raise no request of its own.
    plugin.tick(f.ctx, harness.ctx());
    plugin.run_command(f.ctx, "connect:broker");
    // Drawing the Session page of "tele" is enough to attempt the connection, so the second toast
    // comes from a frame and not from a command.
    harness.frame([&](tessel_ui::Ui& ui) { plugin.show_tab(f.ctx, mqtt_ui::proto::tab_key(mqtt_ui::plugin::WorkspaceTab::Session, "tele"), ui); });
    ASSERT_EQ(f.requests.size(), 2u);
    EXPECT_EQ(std::get<halvex::request::ShowToast>(f.requests[0]).body, "Not sent: a password over plain TCP to a live plant");
    EXPECT_EQ(std::get<halvex::request::ShowToast>(f.requests[1]).body, "Not sent: the broker certificate is not verified");
}

// A move that cannot be written is not done: the lists the shell merges keep the connection in its
// old site, as the file does, and the next save writes that site again.
TEST(MqttPlugin, AMoveThatIsNotWrittenLeavesTheConnectionInItsSite) {
    hvx_test::TempDir dir;
    const auto file = dir / "mqtt" / "connections.json";
    mqtt_ui_test::seed_samples(file);
    MqttPlugin plugin(paths_in(dir), mqtt_ui::plugin::PluginOptions{.start_engine = false});
    halvex_test::CtxFixture f;
    auto& store = PluginProbe::store(plugin);
    // Copies, because the profile they come from is the one the move tries to change.
    const std::string site = store.profiles.at(0).site;
    const std::string id = store.profiles.at(0).id;
    // If the connection were in "north" from the start, the comparisons below would pass even for
    // a move that went through.
    ASSERT_NE(site, "north");
    // Generic, so that it reads both the shell's connection summaries and the profiles loaded from
    // disk. A lost connection gives a text that differs from the old site, so it fails the
    // comparison instead of dereferencing end().
    auto site_of = [&](const auto& list) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.id == id; });
        return it == list.end() ? std::string("(not listed)") : it->site;
    };
    // apply sets up the obstacle and lift removes it again, because both cases share one store and
    // one file.
    struct Case {
        const char* block;
        std::function<void()> apply, lift;
    };
    // The first case refuses through the store's own flag, the second lets the file system refuse.
    // Both must end the same way for the caller.
    const Case cases[] = {
        {"saving refused", [&] { store.save_blocked = "connections.json cannot be read"; }, [&] { store.save_blocked.reset(); }},
        {"a folder where the file goes",
         [&] {
             // The file has to go first, since create_directory does not replace an existing file.
             // The lift works because remove() deletes a directory as long as it is empty.
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         },
         [&] { std::filesystem::remove(file); }},
    };
    for (const auto& c : cases) {
        c.apply();
        const auto moved = plugin.move_connection(f.ctx, id, "north");
        ASSERT_FALSE(moved) << c.block;
        EXPECT_FALSE(moved.error().empty()) << c.block;
        EXPECT_EQ(site_of(plugin.connections()), site) << c.block;
        c.lift();
        // With the obstacle gone the store must be able to save again. Had the refused move stayed
        // in memory, this save would write "north", which the reload below would show.
        ASSERT_TRUE(store.save()) << c.block;
        EXPECT_EQ(site_of(mqtt_ui::store::load_connections_file(file).profiles), site)
            << c.block << ": the next save does not bring the move in";
    }
}

TEST(MqttPlugin, AnUnreadableStoreIsReportedOnceWithWhereItWent) {
    hvx_test::TempDir dir;
    // A lone opening brace is JSON cut short, so the file exists but does not parse. That differs
    // from a missing file, which raises no notice on a first start.
    hvx_test::write_text(dir / "mqtt" / "connections.json", "{");
    MqttPlugin plugin(paths_in(dir), mqtt_ui::plugin::PluginOptions{.start_engine = false});
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());
    // The second tick checks the "once": a notice raised on each frame would make the count 2.
    plugin.tick(f.ctx, harness.ctx());
    ASSERT_EQ(f.requests.size(), 1u);
    const auto& toast = std::get<halvex::request::ShowToast>(f.requests[0]);
    EXPECT_EQ(toast.title, "Saved MQTT connections could not be read");
    EXPECT_EQ(toast.icon, tessel_ui::icons::alert_circle);
    // The name is checked up to its dash, as what follows is not fixed by this test.
    EXPECT_NE(toast.body.find("connections.json.unreadable-"), std::string::npos) << toast.body;
    EXPECT_TRUE(plugin.connections().empty());
}

// The process's address space held to what it uses now and a little more, until destroyed: small
// allocations still succeed, a thread's stack does not fit.
class NoRoomForAThread {
public:
    // Works on the soft limit alone. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    NoRoomForAThread() {
        std::size_t used_kb = 0;
        std::ifstream status("/proc/self/status");
        // The line reads "VmSize:", padding, a number and "kB". The label is 7 characters long, so
        // substr(7) starts at the padding; stoul skips that and stops after the digits.
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmSize:")) used_kb = std::stoul(line.substr(7));
        ::getrlimit(RLIMIT_AS, &saved_);
        rlimit held = saved_;
        // The limit is in bytes and the reading in kilobytes. With 300000 kB in use it becomes
        // (300000 + 2048) * 1024 = 309297152 bytes, which leaves 2 MiB of headroom.
        held.rlim_cur = rlim_t(used_kb + 2048) * 1024;
        ::setrlimit(RLIMIT_AS, &held);
    }
    ~NoRoomForAThread() { ::setrlimit(RLIMIT_AS, &saved_); }
    // A copy would restore the limit when it is destroyed, while the first object still counts on
    // it being held.
    NoRoomForAThread(const NoRoomForAThread&) = delete;
    NoRoomForAThread& operator=(const NoRoomForAThread&) = delete;

private:
    rlimit saved_{};
};

// The notices of the first two frames of a plug-in whose engine could not start and whose
// connections file does not parse, one a line: the title and the detail up to its first colon.
std::string start_up_notices() {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "mqtt" / "connections.json", "{");
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    // An optional lets the plug-in be built inside the limited block below and live on after it.
    // The harness and the context are made before the limit applies.
    std::optional<MqttPlugin> plugin;
    {
        // Just the construction runs under the limit. The ticks come after the block, so drawing
        // and formatting have their usual room.
        const NoRoomForAThread held;
        plugin.emplace(paths_in(dir));
    }
    plugin->tick(f.ctx, harness.ctx());
    plugin->tick(f.ctx, harness.ctx());
    // Puts a marker in front if the limit did not keep the engine from starting, so the output of
    // a failed test tells why the expected notice is absent.
    std::string titles = PluginProbe::engine_running(*plugin) ? "the engine started\n" : "";
    for (const auto& r : f.requests) {
        const auto& toast = std::get<halvex::request::ShowToast>(r);
        // When there is no colon, find() gives npos and substr keeps the whole body. Otherwise the
        // part after the colon is cut, which keeps varying detail such as a file name out of the
        // comparison.
        titles += fmt::format("notice {}: {}\n", toast.title, toast.body.substr(0, toast.body.find(':')));
    }
    return titles;
}

TEST(MqttPluginDeathTest, AnEngineThatDidNotStartIsToldBeforeAnUnreadableStore) {
    // A process of its own, which holds no stack of an earlier test's thread for the engine to reuse.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child writes to stderr because that is the stream a death test matches. _Exit leaves
    // without running destructors or exit handlers, so their work cannot change the exit code. The
    // pattern runs across both lines, so the two notices must be adjacent and in this order; the
    // detail of the second is left open.
    EXPECT_EXIT(
        {
            std::fputs(start_up_notices().c_str(), stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        "notice MQTT is unavailable: the MQTT engine did not start\n"
        "notice Saved MQTT connections could not be read: ");
}

}  // namespace
