#include "engine_wakes.hpp"

#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/plugin/settings.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <pthread.h>

#include <fstream>
#include <future>
#include <limits>
#include <optional>
#include <string>

using mb_ui_test::PluginProbe;

namespace {

namespace fs = std::filesystem;
namespace inspector = tessel_ui::widgets::inspector;

// A plug-in without an engine whose recordings scans run only when the test says so.
struct TickFixture {
    // Declared first so that it is destroyed last: the plug-in's folders lie inside it. The scan
    // list and the refusal flag also come before the plug-in, whose spawn callback refers to both.
    hvx_test::TempDir dir;
    std::vector<std::function<void()>> scans;  // started, not yet run
    bool refuse_threads = false;
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin;
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;

    TickFixture() { make(); }
    // May be called again to replace the plug-in on the same folders. The new one is built before
    // the assignment destroys the old one, so for a moment both exist.
    void make() {
        mb_ui::plugin::PluginOptions o;
        o.start_engine = false;
        // Stands in for starting a thread: true means the body was accepted and will run later,
        // false that no thread could be started. It captures `this`, so the fixture must stay
        // where it was built.
        o.spawn_scan = [this](std::function<void()> body) {
            if (refuse_threads) return false;
            scans.push_back(std::move(body));
            return true;
        };
        plugin = std::make_unique<mb_ui::plugin::ModbusPlugin>(
            mb_ui::plugin::Folders{dir / "modbus", dir / "modbus" / "maps", dir / "modbus" / "recordings"}, o);
    }
    void tick() { plugin->tick(f.ctx, harness.ctx()); }
    // The bodies are moved out before they run, so a scan started meanwhile would land in a fresh
    // list and wait for the next call.
    void run_scans() {
        auto pending = std::move(scans);
        scans.clear();
        for (auto& s : pending) s();
    }
    fs::path maps() const { return dir / "modbus" / "maps"; }
    // A missing file reads as an empty string, so a search in the result fails instead of
    // throwing.
    std::string settings_text() const {
        std::ifstream in(dir / "modbus" / "settings.json");
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// `extension()` is the part from the last dot, so `name.mbmap.json` counts. The folder must exist,
// because the iterator throws otherwise.
std::size_t json_files(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".json") ++n;
    return n;
}

TEST(ModbusTick, TheDialogsRunTheChooserTheShellLends) {
    TickFixture t;
    t.tick();
    EXPECT_FALSE(mb_ui_test::PluginProbe::host(*t.plugin).file_host().chooser) << "no chooser before the shell lends one";
    std::vector<std::string> asked;
    // Records each title it is asked with, so the test can tell that the shell's own function ran,
    // and ran once.
    const halvex::FileChooser shell_chooser = [&asked](const halvex::FileRequest& r) -> halvex::FileAnswer {
        asked.push_back(r.title);
        return std::optional<fs::path>("/picked.csv");
    };
    t.f.ctx.file_chooser = &shell_chooser;
    t.tick();
    // The host is read after the pointer is cleared, so a plug-in that kept the pointer instead of
    // a copy of the function would have no chooser here.
    t.f.ctx.file_chooser = nullptr;  // the context is one call's; the plug-in keeps its own copy
    const mb_ui::plugin::files::Host host = mb_ui_test::PluginProbe::host(*t.plugin).file_host();
    ASSERT_TRUE(host.chooser);
    EXPECT_EQ(*host.chooser({"Import connections", std::nullopt, std::nullopt, {}}), fs::path("/picked.csv"));
    EXPECT_EQ(asked, std::vector<std::string>{"Import connections"});
}

TEST(ModbusTick, AProjectFolderGetsCopiesOfTheMapsAndTheDefaultFolderKeepsThem) {
    TickFixture t;
    t.tick();
    const std::size_t seeded = json_files(t.maps());
    ASSERT_GT(seeded, 1u);
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*t.plugin).maps_dir, t.maps());

    const fs::path project = t.dir / "project";
    fs::create_directories(project / "maps");
    // Takes the name of a seeded map and holds text that does not parse. If copying overwrote
    // existing files, this one would load as a valid map below.
    std::ofstream(project / "maps" / "cold-room-controller.mbmap.json") << "{ not a map";
    t.f.ctx.project_dir = &project;
    t.tick();
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*t.plugin).maps_dir, project / "maps");
    // The file already there counts too, so the other `seeded - 1` maps were copied in beside it.
    EXPECT_EQ(json_files(project / "maps"), seeded);
    EXPECT_EQ(json_files(t.maps()), seeded) << "connections used without a project keep their maps";
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*t.plugin).maps.size(), seeded);
    // The project's own copy of a name stays as it was.
    EXPECT_TRUE(std::holds_alternative<std::string>(mb_ui_test::PluginProbe::store(*t.plugin).maps.at("cold-room-controller.mbmap.json")));

    // The same folder again: no rescan (a map dropped in meanwhile is not listed).
    std::ofstream(project / "maps" / "late.mbmap.json") << "{}";
    t.tick();
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*t.plugin).maps.count("late.mbmap.json"), 0u);

    // No project means the default folder again. The store is read anew from there, so the count
    // returns to the seeded one and the late file stays behind in the project.
    t.f.ctx.project_dir = nullptr;
    t.tick();
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*t.plugin).maps_dir, t.maps());
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*t.plugin).maps.size(), seeded);
    EXPECT_TRUE(fs::exists(project / "maps" / "late.mbmap.json")) << "nothing moves back";
}

TEST(ModbusTick, TheRecordingFollowsTheApplicationsTarget) {
    TickFixture t;
    const std::string simulator = mb_ui_test::PluginProbe::store(*t.plugin).connections.at(0).id;
    const std::string client = mb_ui_test::PluginProbe::store(*t.plugin).connections.at(1).id;
    t.tick();
    // Lets the scan of the first frame finish, and the next tick takes its result. From here
    // `t.scans` is empty, so what it holds later was started by a change of target.
    t.run_scans();
    t.tick();
    ASSERT_FALSE(mb_ui_test::PluginProbe::recordings(*t.plugin).scan().running());

    t.f.ctx.recording = &client;
    t.tick();
    EXPECT_EQ(mb_ui_test::PluginProbe::recordings(*t.plugin).connection(), client);
    EXPECT_FALSE(mb_ui_test::PluginProbe::recordings(*t.plugin).scan().stale());

    t.f.ctx.recording = &simulator;
    t.tick();
    EXPECT_EQ(mb_ui_test::PluginProbe::recordings(*t.plugin).connection(), simulator);
    EXPECT_EQ(t.scans.size(), 1u) << "the switch marks the list stale and starts a scan";

    // The shell's target may belong to another protocol. An id that is not among the stored
    // connections counts as no target and does not leave the previous one in place.
    const std::string other = "an-opc-ua-server";
    t.f.ctx.recording = &other;
    t.tick();
    EXPECT_EQ(mb_ui_test::PluginProbe::recordings(*t.plugin).connection(), std::nullopt) << "not a Modbus connection: no target";
    t.f.ctx.recording = nullptr;
    t.tick();
    EXPECT_EQ(mb_ui_test::PluginProbe::recordings(*t.plugin).connection(), std::nullopt);
}

// The toasts of the plug-in's recording failures among a frame's requests.
std::vector<halvex::request::ShowToast> recording_toasts(const std::vector<halvex::PluginRequest>& requests) {
    // Copies the matches out, so the result stays usable after the caller clears the request list.
    std::vector<halvex::request::ShowToast> out;
    for (const auto& r : requests)
        if (const auto* t = std::get_if<halvex::request::ShowToast>(&r); t && t->title == "Modbus recording failed")
            out.push_back(*t);
    return out;
}

// The connections of the recording toggles among a frame's requests.
std::vector<std::optional<std::string>> recording_toggles(const std::vector<halvex::PluginRequest>& requests) {
    std::vector<std::optional<std::string>> out;
    for (const auto& r : requests)
        if (const auto* t = std::get_if<halvex::request::ToggleRecording>(&r)) out.push_back(t->connection);
    return out;
}

TEST(ModbusTick, ARecordingTheEngineCannotStartIsToldOnce) {
    hvx_test::TempDir dir;
    const auto folders = mb_ui_test::folders_in(dir);
    ASSERT_TRUE(mb_ui_test::seed_bench_pair(folders));
    // With a regular file at the folder's path nothing can be created below it, whatever rights
    // the user has, so the engine fails in the same way on each attempt.
    fs::remove_all(folders.recordings);
    hvx_test::write_text(folders.recordings, "a file where the recordings folder should be\n");
    // Built with default options, so the engine really runs here and its answers arrive at their
    // own time.
    mb_ui::plugin::ModbusPlugin plugin(folders);
    ASSERT_TRUE(mb_ui_test::PluginProbe::engine(plugin).running());
    mb_ui_test::Wakes wakes;
    // The engine's repaint requests go to `wakes`, which lets the test wait for a state change
    // instead of sleeping for a fixed time.
    mb_ui_test::PluginProbe::host(plugin).set_window_repaint(wakes.handle());
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;
    plugin.tick(f.ctx, harness.ctx());

    // The user asks to record the client: the shell hands the plug-in its target.
    const std::string client = mb_ui_test::PluginProbe::store(plugin).connections.at(1).id;
    f.ctx.recording = &client;
    plugin.tick(f.ctx, harness.ctx());
    EXPECT_EQ(mb_ui_test::PluginProbe::recordings(plugin).connection(), client);
    const auto noted = [&] {
        return mb_ui_test::PluginProbe::engine(plugin).read_state([](const mb_engine::shared::EngineState& s) { return s.recording_note.has_value(); });
    };
    ASSERT_TRUE(wakes.until(noted)) << "the engine publishes why it cannot record";
    // Drops what the earlier frames asked for, so the counts below belong to the one tick that
    // follows.
    f.requests.clear();
    plugin.tick(f.ctx, harness.ctx());
    const auto toasts = recording_toasts(f.requests);
    ASSERT_EQ(toasts.size(), 1u);
    // Just the start is compared, since the rest of the text is the system's own reason for the
    // failure.
    EXPECT_TRUE(toasts[0].body.starts_with("cannot record in " + folders.recordings.string() + ": ")) << toasts[0].body;
    EXPECT_EQ(toasts[0].kind, halvex::Tone::Warning);
    EXPECT_EQ(toasts[0].icon, std::string(tessel_ui::icons::alert_triangle));
    // The expected list has one entry, the client: the plug-in asks the shell to toggle the
    // recording that could not start.
    const std::vector<std::optional<std::string>> toggled_off{client};
    EXPECT_EQ(recording_toggles(f.requests), toggled_off) << "the shell's recording of the client goes off";

    f.requests.clear();
    plugin.tick(f.ctx, harness.ctx());
    EXPECT_TRUE(recording_toasts(f.requests).empty()) << "one failure, one toast";
    EXPECT_TRUE(recording_toggles(f.requests).empty());

    // The shell has dropped the target; the user asks again and the engine fails the same way.
    f.ctx.recording = nullptr;
    plugin.tick(f.ctx, harness.ctx());
    f.ctx.recording = &client;
    // The failure may arrive several frames after the request. Each try clears the frame's
    // requests and adds them here, so the counts below cover all frames since the second request
    // and would reveal a repeated toast.
    std::vector<halvex::PluginRequest> asked;
    ASSERT_TRUE(wakes.until([&] {
        f.requests.clear();
        plugin.tick(f.ctx, harness.ctx());
        asked.insert(asked.end(), f.requests.begin(), f.requests.end());
        return !recording_toasts(asked).empty();
    })) << "the second failure is told as well";
    EXPECT_EQ(recording_toasts(asked).size(), 1u);
    EXPECT_EQ(recording_toggles(asked), toggled_off);
    // Called while the wakes and the context still exist; as later locals they would be destroyed
    // before the plug-in.
    plugin.shutdown();
}

TEST(ModbusTick, EachNewRecordingNoteGivesOneToast) {
    struct Step {
        std::optional<std::string> note;  // the engine's note in this frame
        bool noted;                       // the engine noted a new failure since the last frame: a toast
    };
    const std::string full = "recording: No space left on device";
    const std::string refused = "cannot record in /media/usb: Permission denied";
    // Text alone cannot decide: `full` twice in a row gives one toast when nothing new was noted,
    // while `refused` twice gives two because each was a new failure. Comparing the note with the
    // last one shown would miss the final row.
    const Step steps[] = {
        {std::nullopt, false},
        {full, true},  // a recording that ended on a write error
        {full, false},  // the same failure, seen again
        {std::nullopt, false},  // a recording started fine
        {full, true},
        {refused, true},
        {refused, true},  // the next attempt fails the same way
    };
    TickFixture t;
    const std::string client = mb_ui_test::PluginProbe::store(*t.plugin).connections.at(1).id;
    t.f.ctx.recording = &client;
    for (const Step& step : steps) {
        auto& state = PluginProbe::idle_state(*t.plugin);
        // A new failure goes through the engine's own function, while the plain assignment changes
        // the text without noting a failure. Rows marked as noted must have a text, since it is
        // dereferenced here.
        if (step.noted) mb_engine::shared::note_recording_failure(state, "another-connection", *step.note);
        else state.recording_note = step.note;
        t.f.requests.clear();
        t.tick();
        const auto toasts = recording_toasts(t.f.requests);
        ASSERT_EQ(toasts.size(), step.noted ? 1u : 0u) << step.note.value_or("no note");
        if (step.noted) {
            EXPECT_EQ(toasts[0].body, *step.note);
        }
        // The failure is noted for another connection than the target, so the user is told but the
        // client's recording is left on.
        EXPECT_TRUE(recording_toggles(t.f.requests).empty()) << "the client's recording is not the one that failed";
    }
}

// The commands one change of target queues, before the flush hands them over.
std::vector<std::size_t> queued_kinds(mb_ui::plugin::ModbusPlugin& plugin, const std::string* target) {
    // Empties the queue first, so the kinds returned come from this one change of target.
    PluginProbe::commands(plugin).clear();
    mb_ui_test::PluginProbe::recordings(plugin).follow(target);
    std::vector<std::size_t> kinds;
    for (const auto& c : mb_ui_test::PluginProbe::engine(plugin).commands()) kinds.push_back(c.value.index());
    return kinds;
}

TEST(ModbusTick, ATargetChangeQueuesStopThenStartRecording) {
    using Command = mb_engine::engine::Command;
    // A command's kind is compared by its index in the variant, so the expected lists need no ids
    // or folders. Those are checked separately on the start command.
    const std::size_t start = Command{Command::Start{}}.value.index();
    const std::size_t record = Command{Command::StartRecording{}}.value.index();
    const std::size_t stop = Command{Command::StopRecording{}}.value.index();
    TickFixture t;
    const std::string simulator = mb_ui_test::PluginProbe::store(*t.plugin).connections.at(0).id;
    const std::string client = mb_ui_test::PluginProbe::store(*t.plugin).connections.at(1).id;
    EXPECT_EQ(queued_kinds(*t.plugin, &client), (std::vector<std::size_t>{start, record}));
    // A reference into the queue, which the next `queued_kinds` call clears, so its fields must be
    // checked before that call.
    const auto& started = std::get<Command::StartRecording>(mb_ui_test::PluginProbe::engine(*t.plugin).commands().back().value);
    EXPECT_EQ(started.id, client);
    EXPECT_EQ(started.folder, mb_ui_test::PluginProbe::store(*t.plugin).recordings_dir);
    EXPECT_TRUE(queued_kinds(*t.plugin, &client).empty()) << "an unchanged target queues nothing";
    // The old recording is stopped before the new connection is started and recorded. Going to no
    // target queues the stop alone.
    EXPECT_EQ(queued_kinds(*t.plugin, &simulator), (std::vector<std::size_t>{stop, start, record}));
    EXPECT_EQ(queued_kinds(*t.plugin, nullptr), (std::vector<std::size_t>{stop}));
    EXPECT_TRUE(queued_kinds(*t.plugin, nullptr).empty());
}

TEST(ModbusTick, RecordingsScanStartsOnceAndItsResultReplacesTheList) {
    TickFixture t;
    const std::string client = mb_ui_test::PluginProbe::store(*t.plugin).connections.at(1).id;
    const fs::path recordings = t.dir / "modbus" / "recordings";
    fs::create_directories(recordings);
    // The content is 7 bytes with a header and one data line, which gives "1 reads · 7 B" in the
    // row. The 091500 in the name becomes 09:15, and the name without `-readings.csv` becomes the
    // title and the id in the command.
    std::ofstream(recordings / (client + "-20260313-091500-readings.csv")) << "time\n1\n";
    t.tick();
    ASSERT_EQ(t.scans.size(), 1u) << "the first frame starts a scan";
    EXPECT_TRUE(mb_ui_test::PluginProbe::recordings(*t.plugin).scan().running());
    t.tick();
    EXPECT_EQ(t.scans.size(), 1u) << "one at a time";
    // Running the body does not change the list yet; the following tick takes the result and ends
    // the running state.
    t.run_scans();
    t.tick();
    EXPECT_FALSE(mb_ui_test::PluginProbe::recordings(*t.plugin).scan().running());
    ASSERT_EQ(mb_ui_test::PluginProbe::recordings(*t.plugin).scan().entries().size(), 1u);
    const auto rows = t.plugin->recording_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, client + "-20260313-091500");
    EXPECT_EQ(rows[0].detail, "Mar 13, 09:15 · 1 reads · 7 B");
    EXPECT_EQ(std::get<halvex::nav::Command>(rows[0].command).command, "recording:" + client + "-20260313-091500");
    t.tick();
    EXPECT_TRUE(t.scans.empty()) << "no new scan until the list is stale";

    // A recording whose connection is gone gives no row.
    PluginProbe::store(*t.plugin).connections.erase(PluginProbe::store(*t.plugin).connections.begin() + 1);
    EXPECT_TRUE(t.plugin->recording_rows().empty());
}

TEST(ModbusTick, AScanThreadThatCannotStartIsNotRetriedUntilTheListIsStale) {
    TickFixture t;
    t.refuse_threads = true;
    t.tick();
    t.tick();
    // A refused start still counts as a scan made. Otherwise each frame would try to start a
    // thread again, for as long as the system refuses one.
    EXPECT_TRUE(mb_ui_test::PluginProbe::recordings(*t.plugin).scan().scanned());
    EXPECT_FALSE(mb_ui_test::PluginProbe::recordings(*t.plugin).scan().running());
    t.refuse_threads = false;
    t.tick();
    EXPECT_TRUE(t.scans.empty());
    // Marking the list stale is what allows another attempt; a system that can start threads again
    // is not enough, as the tick before shows.
    mb_ui_test::PluginProbe::recordings(*t.plugin).mark_stale();
    t.tick();
    EXPECT_EQ(t.scans.size(), 1u);
}

TEST(ModbusTick, AScanThatOutlivesItsPluginAnswersNobody) {
    TickFixture t;
    t.tick();
    ASSERT_EQ(t.scans.size(), 1u);
    // Keeps the old plug-in's scan body alive past its plug-in, as a slow thread would. Clearing
    // the list then makes the next count cover the new plug-in alone.
    auto first = std::move(t.scans[0]);
    t.scans.clear();
    t.make();  // the plug-in went while its scan thread still runs
    t.tick();
    ASSERT_EQ(t.scans.size(), 1u);
    const fs::path recordings = t.dir / "modbus" / "recordings";
    // Written before either body runs, so the old scan finds it as well. If its answer reached the
    // new plug-in, the list would fill and the running state would end too early.
    std::ofstream(recordings / "late-frames.txt") << "x\n";
    first();  // the old reply goes nowhere
    t.tick();
    EXPECT_TRUE(mb_ui_test::PluginProbe::recordings(*t.plugin).scan().running());
    t.run_scans();
    t.tick();
    EXPECT_EQ(mb_ui_test::PluginProbe::recordings(*t.plugin).scan().entries().size(), 1u);
}

// The window's one inspector width is the OPC UA plug-in's to keep: the Modbus plug-in's saved width,
// whatever it holds, is never handed to the window, and the width shown never overwrites it.
TEST(ModbusTick, TheSavedInspectorWidthIsCarriedThroughAndNeverHandedToTheWindow) {
    struct Case {
        float saved;
        std::string_view written;
    };
    // The newline in each expected text also shows that no comma follows, so the width is the last
    // field of its object. JSON has no NaN, so that value is written as null.
    const Case cases[] = {
        {412.5f, "\"inspector_width\": 412.5\n"},
        {900.0f, "\"inspector_width\": 900.0\n"},
        {std::numeric_limits<float>::quiet_NaN(), "\"inspector_width\": null\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        TickFixture t;
        PluginProbe::store(*t.plugin).settings.inspector_width = c.saved;
        // The file is removed before the first tick, so its absence further down shows that no
        // tick wrote it.
        fs::remove(t.dir / "modbus" / "settings.json");
        t.tick();
        EXPECT_FALSE(inspector::stored_width(t.harness.ctx())) << "nothing handed to the window";
        inspector::width(t.harness.ctx(), 500);  // a drag in any view
        t.tick();
        t.tick();
        EXPECT_FALSE(fs::exists(t.dir / "modbus" / "settings.json")) << "the width shown writes nothing";
        // Shutdown writes the settings, and the saved width must come out as it was set above, not
        // as the 500 shown in the window.
        t.plugin->shutdown();
        EXPECT_NE(t.settings_text().find(c.written), std::string::npos) << t.settings_text();
    }
}

TEST(ModbusTick, TheScanThreadCarriesItsWholeNameInTheKernel) {
    // Shared with the thread's body, so the promise stays valid until both sides have let go of
    // it.
    auto name = std::make_shared<std::promise<std::string>>();  // the detached thread may outlive the test
    auto seen = name->get_future();
    ASSERT_TRUE(mb_ui::recordings::RecordingsScan::default_spawn()([name] {
        char buffer[32] = {};
        ::pthread_getname_np(::pthread_self(), buffer, sizeof buffer);
        name->set_value(buffer);
    }));
    EXPECT_EQ(seen.get(), mb_ui::recordings::recordings_scan_thread);
    // Linux keeps at most 16 bytes of a thread name including the closing zero, so a name longer
    // than 15 characters could not be set in full.
    EXPECT_LE(mb_ui::recordings::recordings_scan_thread.size(), 15u);
}

TEST(ModbusTick, SitesAndTakenIdsFollowTheFrameContext) {
    TickFixture t;
    const std::vector<halvex::project::ProjectSite> sites{{"north", "North plant"}};
    const std::vector<std::string> ids{"a", "b"};
    t.f.ctx.sites = sites;
    t.f.ctx.connection_ids = ids;
    t.tick();
    // Sites arrive as id and name and are kept as pairs in that order. The checks below cover what
    // else a single tick leaves set: the taken ids, the secrets and the window repaint.
    EXPECT_EQ(mb_ui_test::PluginProbe::host(*t.plugin).known_sites(), (std::vector<std::pair<std::string, std::string>>{{"north", "North plant"}}));
    EXPECT_EQ(mb_ui_test::PluginProbe::store(*t.plugin).taken_ids, ids);
    EXPECT_TRUE(mb_ui_test::PluginProbe::store(*t.plugin).secrets->get());
    EXPECT_TRUE(mb_ui_test::PluginProbe::host(*t.plugin).has_window_repaint());
}

}  // namespace
