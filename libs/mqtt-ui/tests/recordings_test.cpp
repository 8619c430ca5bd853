// The recordings library of the plug-in on real folders written by the engine's recording writer:
// the scan worker's pace (10 s, and 0.8 s after a recording stopped), its answer taken in a later
// tick with a repaint, loads that finish, fail or lose their reader, the library's rows and the
// labels of recording tabs.
#include <mqtt_ui/plugin/plugin.hpp>
#include <mqtt_ui/recordings/library.hpp>
#include <mqtt_ui/views/utilities.hpp>
#include <mqtt_ui_testing/plugin_probe.hpp>

#include <mqtt_engine/recording/queue.hpp>
#include <mqtt_engine/recording/writer.hpp>

#include <mqtt_core/encode.hpp>

#include <halvex_testing/mock_protocol.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui_testing/harness.hpp>

#include "seed_samples.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace rec = mqtt_engine::recording;
using mqtt_ui::plugin::MqttPlugin;
using mqtt_ui_test::PluginProbe;
using mqtt_ui::recordings::RecordingLoad;

// Builds a record as the recording queue takes it: the encoded MQTT 5 packet together with the
// fields that describe it. The encoder's result is dereferenced unchecked, so the topic and
// payload passed in must be encodable.
mqtt_engine::PacketRecord publish(std::string topic, std::string_view payload, std::uint64_t seq) {
    mqtt_core::Publish p;
    p.topic = topic;
    p.payload.assign(payload.begin(), payload.end());
    mqtt_engine::PacketRecord r;
    r.bytes = *mqtt_core::encode_packet(p, mqtt_core::Version::V5);
    r.packet_type = mqtt_core::packet_type(p);
    r.seq = seq;
    // The recording starts at 100 µs on this clock, so packet 1 lies 1 µs after the start, packet
    // 2 lies 2 µs after it, and so on.
    r.mono_us = 100 + seq;
    r.time_ms = 1000;
    // Moved only now, because the packet encoded above needed its own copy of the topic.
    r.topic = std::move(topic);
    return r;
}

// A finished recording of `packets` publishes, written by the engine's writer into `dir`.
fs::path write_recording(const fs::path& dir, const std::string& name, std::size_t packets) {
    mqtt_engine::Manifest m;
    m.version = 1;
    m.name = name;
    m.conn = "mqsim";
    m.mqtt_version = "5.0";
    m.started_ms = 1'766'830'500'000;
    auto queue = std::make_shared<rec::RecordingQueue>();
    rec::RecorderStart start;
    start.wall_us = 5'000'000;
    start.mono_us = 100;
    // The start record goes in ahead of the packets; it carries the wall clock and monotonic times
    // that belong together.
    queue->offer(std::move(start));
    // The payloads are the numbers 41, 42 and so on, so each packet also counts as a value in the
    // library.
    for (std::size_t i = 1; i <= packets; ++i) queue->offer(publish("plant/level", std::to_string(40 + i), i));
    // The writer runs on this same thread below, so the end of the queue has to be marked first.
    // Nobody could do it once the writer has started.
    queue->sender_gone();
    auto status = std::make_shared<mqtt_engine::RecordingStatus>("mqsim", 0, name);
    rec::recording_writer({m, queue, dir, status});
    // The folder is taken from the writer's status rather than built from the name, since a name
    // already in use gets a suffix. If the writer reported no folder, value() throws and the test
    // fails here.
    return status->snapshot().folder.value();
}

// A plug-in without engine whose workers run at once on the calling thread, on a clock of the test's.
struct RecordingsRig {
    // Member order matters in this rig. The plug-in's callbacks use the clock, the name list and
    // the flags through `this`, so those are declared before the plug-in and destroyed after it,
    // and the folder outlives them all.
    hvx_test::TempDir dir;
    fs::path recordings = dir / "recordings";
    // The plug-in's clock, which stands still until a test moves it. It is separate from the
    // harness time that tick() advances, so ticks alone never bring the next scan closer.
    std::chrono::steady_clock::time_point now{};
    std::vector<std::string> spawned;
    bool refuse_spawn = false;
    std::vector<std::function<void()>> held_loads;  // readers kept from running while `hold_loads` is set
    bool hold_loads = false;
    // The result is kept only so that the seeding runs as an initialiser, before the plug-in below
    // is constructed with the path of this file.
    bool seeded = mqtt_ui_test::seed_samples(dir / "mqtt" / "connections.json");
    MqttPlugin plugin{{dir / "mqtt" / "connections.json", recordings},
                      mqtt_ui::plugin::PluginOptions{.start_engine = false,
                                          .spawn = [this](std::string_view name, std::function<void()> body) {
                                              // A refused worker is not recorded in `spawned`, and
                                              // its body is dropped without running.
                                              if (refuse_spawn) return false;
                                              spawned.emplace_back(name);
                                              // Only the readers of recordings are held back.
                                              // Scans still run at once, on the thread that asked
                                              // for them.
                                              if (hold_loads && name == "mqtt-rec-load") held_loads.push_back(std::move(body));
                                              else body();
                                              return true;
                                          },
                                          .clock = [this] { return now; }}};
    tessel_ui::testing::Harness harness;
    halvex_test::CtxFixture f;

    // One frame of the window one second after the last; the repaint it asked for, if any.
    std::optional<std::chrono::steady_clock::duration> tick() {
        // One second of window time passes per frame, so a repaint requested by an earlier frame
        // does not blur the answer of this one.
        harness.advance(1.0);
        harness.frame_raw([&](tessel_ui::Context& c) { plugin.tick(f.ctx, c); });
        // Zero means that another frame is wanted at once, a duration means no later than that,
        // and an empty result means that nothing was asked for.
        return harness.scheduler().sleep_budget(harness.now());
    }
    // Counts scans started, whether or not their answers have been taken up.
    std::size_t scans() const { return std::size_t(std::count(spawned.begin(), spawned.end(), "mqtt-rec-scan")); }
};

// Two ticks are needed for each refresh: one starts the scan, the next takes its answer. That
// holds even here, where the worker has finished before the first tick returns.
TEST(MqttRecordings, TheScanRunsEveryTenSecondsAndItsAnswerComesWithARepaint) {
    RecordingsRig r;
    fs::create_directories(r.recordings);
    const fs::path first = write_recording(r.recordings, "20261227-101500", 3);
    EXPECT_EQ(r.tick(), 500ms) << "a scan runs: the window looks again in half a second";
    EXPECT_EQ(r.scans(), 1u);
    EXPECT_TRUE(PluginProbe::recordings(r.plugin).shelf().entries().empty()) << "the answer is taken by the next frame";
    EXPECT_EQ(r.tick(), std::chrono::steady_clock::duration::zero()) << "a changed list repaints at once";
    ASSERT_EQ(PluginProbe::recordings(r.plugin).shelf().entries().size(), 1u);
    EXPECT_EQ(PluginProbe::recordings(r.plugin).shelf().entries()[0].folder, first);
    EXPECT_EQ(PluginProbe::recordings(r.plugin).shelf().entries()[0].manifest.packets, 3u);
    EXPECT_EQ(PluginProbe::recordings(r.plugin).shelf().entries()[0].manifest.state, mqtt_engine::ManifestState::Complete);

    // The name is already taken by the first recording, so the writer picks the next free folder,
    // ending in -2.
    const fs::path second = write_recording(r.recordings, "20261227-101500", 1);
    EXPECT_EQ(second.filename(), "20261227-101500-2");
    // The first scan began at time zero. At 9999 ms nothing is due, and the millisecond added
    // below reaches exactly 10 s, which is enough for the second.
    r.now += 9999ms;
    EXPECT_EQ(r.tick(), std::nullopt) << "nothing runs, nothing to repaint";
    EXPECT_EQ(r.scans(), 1u);
    r.now += 1ms;
    r.tick();
    EXPECT_EQ(r.scans(), 2u);
    r.tick();
    ASSERT_EQ(PluginProbe::recordings(r.plugin).shelf().entries().size(), 2u);

    // A third scan runs and finds the same two folders. The count rises, but no repaint is
    // requested because the list did not change.
    r.now += 10s;
    r.tick();
    EXPECT_EQ(r.tick(), std::nullopt) << "the same list again changes nothing";
    EXPECT_EQ(r.scans(), 3u);
}

TEST(MqttRecordings, AStoppedRecordingIsListedWithinASecond) {
    RecordingsRig r;
    // These two ticks use up the first scan and its answer, so any later scan must have another
    // cause.
    r.tick();
    r.tick();
    const std::string recorded = "mqsim";
    // The context keeps a pointer to the string, so the string has to live as long as ticks still
    // read it.
    r.f.ctx.recording = &recorded;  // no engine: the recording is asked for and never starts
    r.tick();
    r.now += 500ms;
    r.f.ctx.recording = nullptr;  // switched off again before it was reported
    r.tick();
    EXPECT_EQ(r.scans(), 1u);
    // Only 500 + 800 = 1300 ms have passed since the first scan, far less than the usual 10 s, so
    // the stop must have brought this scan forward.
    r.now += 800ms;
    r.tick();
    EXPECT_EQ(r.scans(), 2u) << "the next scan is moved up after the stop";
    // Only notices whose title starts with "Recording" are looked for; other requests of the
    // plug-in do not matter here.
    EXPECT_TRUE(std::none_of(r.f.requests.begin(), r.f.requests.end(), [](const halvex::PluginRequest& q) {
        return std::holds_alternative<halvex::request::ShowToast>(q) &&
               std::get<halvex::request::ShowToast>(q).title.starts_with("Recording");
    })) << "a recording switched off within 3 s raises no notice";
}

// The time limit for a missing status is exclusive: at exactly 3 s the plug-in still waits, and 1
// ms later it gives up.
TEST(MqttRecordings, ARecordingWithNoStatusAfterThreeSecondsDidNotStart) {
    RecordingsRig r;
    const std::string recorded = "mqsim";
    r.f.ctx.recording = &recorded;
    r.tick();  // asked for; without an engine no status ever comes
    r.now += 3s;
    r.tick();
    EXPECT_TRUE(r.f.requests.empty()) << "exactly 3 s is not more than 3 s";
    r.now += 1ms;
    r.tick();
    ASSERT_EQ(r.f.requests.size(), 2u);
    // The order of the two requests is part of the rule: the toggle is switched off before the
    // user is told why.
    EXPECT_EQ(std::get<halvex::request::ToggleRecording>(r.f.requests[0]).connection, "mqsim")
        << "the application's toggle goes off first";
    const auto& toast = std::get<halvex::request::ShowToast>(r.f.requests[1]);
    EXPECT_EQ(toast.title, "Recording did not start");
    EXPECT_EQ(toast.body, "The MQTT engine did not start the recording");
    // The context still names the connection, as if the application had not yet acted on the
    // toggle request. Ten more seconds must bring neither a second attempt nor a second notice.
    r.now += 10s;
    r.tick();
    EXPECT_EQ(r.f.requests.size(), 2u) << "not started again while the toggle still names it";
}

// A recordings folder that is refused (here a link planted in its place) ends the start at once:
// the application's toggle goes off before the notice, and the toggle is not taken up again.
TEST(MqttRecordings, ARefusedFolderSwitchesTheToggleOffAtOnce) {
    RecordingsRig r;
    fs::create_directories(r.recordings.parent_path());
    // An ordinary file takes the place of the recordings folder, so no recording can be created
    // beneath it.
    hvx_test::write_text(r.recordings, "not a folder");
    const std::string recorded = "mqsim";
    r.f.ctx.recording = &recorded;
    // A single tick at time zero is enough: the refusal is known at once, so the 3 s wait for a
    // status does not apply.
    r.tick();
    ASSERT_EQ(r.f.requests.size(), 2u);
    EXPECT_EQ(std::get<halvex::request::ToggleRecording>(r.f.requests[0]).connection, "mqsim");
    const auto& toast = std::get<halvex::request::ShowToast>(r.f.requests[1]);
    EXPECT_EQ(toast.title, "Recording did not start");
    // Here the notice gives the reason for the refusal, not the general text used when no status
    // arrives.
    EXPECT_NE(toast.body.find("is not a folder"), std::string::npos) << toast.body;
    r.now += 10s;
    r.tick();
    EXPECT_EQ(r.f.requests.size(), 2u) << "not started again while the toggle still names it";
}

// Follows three loads side by side: one that succeeds, one whose folder does not exist, and one
// for which no worker could be started.
TEST(MqttRecordings, LoadsFinishFailOrLoseTheirReader) {
    RecordingsRig r;
    fs::create_directories(r.recordings);
    const fs::path folder = write_recording(r.recordings, "20261227-101500", 4);
    PluginProbe::recordings(r.plugin).open(folder);
    PluginProbe::recordings(r.plugin).open(folder);  // already open: no second reader
    PluginProbe::recordings(r.plugin).open(r.recordings / "gone");
    r.refuse_spawn = true;
    PluginProbe::recordings(r.plugin).open(r.recordings / "never-read");
    // Four calls started two readers: the repeated folder reuses its load, and the refused worker
    // is not counted. All three folders still have a load entry.
    EXPECT_EQ(std::count(r.spawned.begin(), r.spawned.end(), "mqtt-rec-load"), 2);
    ASSERT_EQ(PluginProbe::recordings(r.plugin).shelf().loads().size(), 3u);
    const auto never_read = mqtt_ui::recordings::folder_key(r.recordings / "never-read");
    // Both readers have already finished, yet their loads still show as loading because answers
    // are taken only in a tick. The load without a worker is no longer loading, as no answer will
    // ever come for it.
    for (const auto& [key, load] : PluginProbe::recordings(r.plugin).shelf().loads())
        EXPECT_EQ(std::holds_alternative<RecordingLoad::Loading>(load.state), key != never_read) << key;
    r.refuse_spawn = false;
    EXPECT_EQ(r.tick(), std::chrono::steady_clock::duration::zero()) << "finished loads repaint at once";

    const auto& loaded = std::get<RecordingLoad::Loaded>(PluginProbe::recordings(r.plugin).shelf().loads().at(mqtt_ui::recordings::folder_key(folder)).state);
    EXPECT_EQ(loaded.recording.name, "20261227-101500");
    EXPECT_EQ(loaded.recording.data.packets.size(), 4u);
    // All four packets have the same topic, so they form one series.
    ASSERT_EQ(loaded.recording.data.series.size(), 1u);
    EXPECT_EQ(loaded.recording.data.series[0].topic, "plant/level");
    // The recording gets a profile of its own, built from its name instead of taken from the saved
    // connections. The id is "rec:" plus the name.
    const mqtt_ui::store::Profile& p = loaded.recording.profile;
    EXPECT_EQ(p.id, "rec:20261227-101500");
    EXPECT_EQ(p.name, "20261227-101500");
    EXPECT_EQ(p.color, "#6E7380");
    EXPECT_EQ(p.site, "");
    EXPECT_EQ(p.url, "mqtt://recording:1883");
    EXPECT_EQ(p.keep_alive_s, 60) << "every other setting at the reader's default";

    const auto& gone = std::get<RecordingLoad::Failed>(PluginProbe::recordings(r.plugin).shelf().loads().at(mqtt_ui::recordings::folder_key(r.recordings / "gone")).state);
    // The error begins with the path of the manifest that could not be read, followed by the
    // reason. Only the beginning is compared, as the reason's wording is not the point here.
    EXPECT_TRUE(gone.error.starts_with((r.recordings / "gone" / "recording.json").string() + ": ")) << gone.error;
    const auto& lost = std::get<RecordingLoad::Failed>(PluginProbe::recordings(r.plugin).shelf().loads().at(never_read).state);
    EXPECT_EQ(lost.error, "no thread to read it on");
}

TEST(MqttRecordings, TheLibraryRowsOpenTheirRecordingTabs) {
    RecordingsRig r;
    fs::create_directories(r.recordings);
    const fs::path folder = write_recording(r.recordings, "20261227-101500", 2);
    // The first tick scans and the second takes the answer; before that the plug-in has no rows to
    // offer.
    r.tick();
    r.tick();
    const auto rows = r.plugin.recording_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, "20261227-101500");
    // Only the end of the text is compared, so the test does not depend on what comes before the
    // counts.
    EXPECT_TRUE(rows[0].detail.ends_with(" · 2 packets · 2 values")) << rows[0].detail;
    const auto& open = std::get<halvex::OpenTab>(rows[0].command).key;
    EXPECT_EQ(open.kind, "recording");
    EXPECT_FALSE(open.target);
    // The tab is identified by the full path of the folder, not by its title.
    EXPECT_EQ(open.item, folder.string());
    EXPECT_EQ(open.protocol, halvex::ProtocolKind::Mqtt);
}

// A recording tab is labelled with its folder's name while anything knows the folder: the tab's
// reading, the recordings listing or the disk. A folder deleted that nothing knows has no label.
TEST(MqttRecordings, ARecordingTabIsLabelledWhileItsFolderIsKnown) {
    RecordingsRig r;
    // This folder has no manifest, so the scan does not list it. Its label can therefore come only
    // from the disk.
    fs::create_directories(r.recordings / "on-disk");
    const fs::path listed = write_recording(r.recordings, "20261227-101500", 1);
    r.tick();
    r.tick();
    ASSERT_EQ(PluginProbe::recordings(r.plugin).shelf().entries().size(), 1u);
    // Written after the scan's answer was taken, so the listing does not know it. Only the reading
    // started by open() does, and that reader runs before the folder is removed.
    const fs::path opened = write_recording(r.recordings, "20261227-111500", 1);
    PluginProbe::recordings(r.plugin).open(opened);
    // With both folders gone the disk can no longer supply their names, so each label must come
    // from the listing or the reading.
    fs::remove_all(listed);
    fs::remove_all(opened);

    // Builds the key by hand because the item may be a full path or just a folder name, and both
    // forms are tried below.
    const auto label = [&](std::string folder) {
        halvex::TabKey key = halvex::TabKey::make("recording");
        key.item = std::move(folder);
        key.protocol = halvex::ProtocolKind::Mqtt;
        return r.plugin.tab_title(key);
    };
    const auto named = [](std::string name) { return std::optional(halvex::TabTitle{tessel_ui::icons::circle_dot, std::move(name), false}); };
    struct Case {
        std::string folder;
        std::optional<halvex::TabTitle> title;
    };
    // Each source of knowledge has its own rows, and the last two check that an unknown folder
    // gets no label in either form.
    const std::vector<Case> cases{
        {listed.string(), named(listed.filename().string())},                   // listed, deleted since
        {listed.filename().string(), named(listed.filename().string())},        // the same by its name
        {opened.string(), named(opened.filename().string())},                   // read by its tab, deleted since
        {"on-disk", named("on-disk")},                                          // only on disk
        {(r.recordings / "on-disk").string(), named("on-disk")},
        {"gone", std::nullopt},
        {(r.recordings / "gone").string(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(label(c.folder), c.title) << c.folder;
}

// A recording tab says that its folder is being read, under the recording icon, until the reader
// answers; then it shows the recording.
TEST(MqttRecordings, ARecordingTabShowsItsReadingUntilTheReaderAnswers) {
    RecordingsRig r;
    fs::create_directories(r.recordings);
    const fs::path folder = write_recording(r.recordings, "20261227-101500", 2);
    // Keeps the reader from running inside the first frame, which would otherwise have its answer
    // ready before the reading state could be seen.
    r.hold_loads = true;
    const auto tab = mqtt_ui::recordings::recording_tab_key(folder);
    const auto draw = [&](tessel_ui::Ui& ui) { r.plugin.show_tab(r.f.ctx, tab, ui); };
    const auto screen = [&] { return r.harness.text_lines_in(tessel_ui::Rect({0, 0}, {1280, 800})); };
    const auto shows = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // Drawing the tab is what starts the reading; the test never calls open() itself.
    r.harness.frame(draw);
    auto lines = screen();
    EXPECT_TRUE(shows(lines, std::string(tessel_ui::icons::circle_dot))) << testing::PrintToString(lines);
    // The harness returns the words of a line without spaces, so "Reading" and the name run
    // together.
    EXPECT_TRUE(shows(lines, "Reading20261227-101500")) << testing::PrintToString(lines);

    ASSERT_EQ(r.held_loads.size(), 1u);
    // Runs the held reader by hand. No tick follows, so the next drawing of the tab has to take up
    // the answer itself.
    r.held_loads.front()();
    r.harness.frame(draw);
    lines = screen();
    EXPECT_FALSE(shows(lines, "Reading20261227-101500")) << testing::PrintToString(lines);
    EXPECT_FALSE(shows(lines, std::string(tessel_ui::icons::circle_dot))) << testing::PrintToString(lines);
}

// Builds a library entry in memory, with the folder's name also used as the recording's name.
// Nothing is created on disk.
mqtt_ui::recordings::RecordingEntry entry(std::string folder, mqtt_engine::ManifestState state, std::int64_t started,
                                          std::optional<std::int64_t> ended, std::uint64_t packets = 0,
                                          std::uint64_t values = 0, std::uint64_t lost = 0) {
    mqtt_ui::recordings::RecordingEntry e;
    e.folder = fs::path("/recs") / folder;
    e.manifest.name = folder;
    e.manifest.state = state;
    e.manifest.started_ms = started;
    e.manifest.ended_ms = ended;
    e.manifest.packets = packets;
    e.manifest.values = values;
    e.manifest.dropped_packets = lost;
    return e;
}

// Durations are rounded to whole seconds first, and the minutes are then rounded from those
// seconds. 89,499 ms becomes 89 s and reads 1 min, while 89,500 ms becomes 90 s and reads 2 min;
// rounding straight from milliseconds would give 1 min for both.
TEST(MqttRecordingRows, DurationsCountsAndTheRecordingInProgress) {
    using mqtt_ui::recordings::duration_text;
    struct Case {
        std::optional<std::int64_t> ended;
        std::string text;
    };
    const std::int64_t t0 = 1'700'000'000'000;
    // The rows sit on both sides of each change of unit. 3,599,499 ms is 3599 s and still reads 60
    // min, while one millisecond more makes 3600 s and switches to hours. An end before the start
    // counts as 0 s, and a missing end reads "not saved".
    for (const Case& c : std::vector<Case>{{std::nullopt, "not saved"},
                                           {t0 - 5, "0 s"},
                                           {t0 + 499, "0 s"},
                                           {t0 + 500, "1 s"},
                                           {t0 + 59'499, "59 s"},
                                           {t0 + 59'500, "1 min"},
                                           {t0 + 89'499, "1 min"},
                                           {t0 + 89'500, "2 min"},
                                           {t0 + 3'599'499, "60 min"},
                                           {t0 + 3'599'500, "1 h 00 min"},
                                           {t0 + 3'661'000, "1 h 01 min"},
                                           {t0 + 36'000'000, "10 h 00 min"}})
        EXPECT_EQ(duration_text(t0, c.ended), c.text) << (c.ended ? *c.ended - t0 : -1);

    using State = mqtt_engine::ManifestState;
    // One entry in each state. Only the second has lost packets, so only its counts gain a third
    // part.
    const std::vector entries{entry("20261227-090000", State::Recording, t0, std::nullopt, 1'234'567, 89),
                              entry("20261227-080000", State::Complete, t0, t0 + 61'000, 12, 3, 1'000),
                              entry("20261227-070000", State::Failed, t0, t0 + 1000)};
    const auto all = mqtt_ui::recordings::list_rows(entries, std::nullopt);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].counts, "1,234,567 packets · 89 values");
    EXPECT_EQ(all[0].duration, "not saved");
    EXPECT_EQ(all[1].counts, "12 packets · 3 values · 1,000 lost");
    EXPECT_EQ(all[1].duration, "1 min");
    EXPECT_EQ(all[1].title, "20261227-080000");
    EXPECT_EQ(all[1].folder, "/recs/20261227-080000");
    // The expected text comes from the same local time formatter, so the test holds in any time
    // zone.
    EXPECT_EQ(all[1].started, mqtt_ui::views::format_local_ms(t0, "%Y-%m-%d %H:%M"));

    // A row is hidden only when three things agree: the snapshot is still recording, the folder
    // names match and the entry itself is marked as recording. The steps below break one of them
    // at a time.
    mqtt_engine::RecordingSnapshot writing;
    writing.folder_name = "20261227-090000";
    writing.state = mqtt_engine::RecordingState::Recording;
    auto shown = mqtt_ui::recordings::list_rows(entries, writing);
    ASSERT_EQ(shown.size(), 2u) << "the folder being written is left out";
    EXPECT_EQ(shown[0].title, "20261227-080000");
    // The entry of this name is complete, so it stays, and the entry from before returns because
    // its name no longer matches.
    writing.folder_name = "20261227-080000";  // a finished recording of that name stays
    EXPECT_EQ(mqtt_ui::recordings::list_rows(entries, writing).size(), 3u);
    writing.folder_name = "20261227-090000";
    writing.state = mqtt_engine::RecordingState::Complete;  // done: its folder is listed again
    EXPECT_EQ(mqtt_ui::recordings::list_rows(entries, writing).size(), 3u);
}

}  // namespace
