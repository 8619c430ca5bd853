// Recordings from the plug-in: the folder names a new recording gets, the recordings list's time
// texts, the names a recording tab may read, and recordings started, stopped and listed against the
// bench simulator with the real engine and recorder.
#include "plugin_run.hpp"

#include <opc_ui/recordings/listing.hpp>
#include <opc_ui/recordings/recording_view.hpp>

#include <opc_ui_testing/plugin_probe.hpp>

#include <opc_engine/engine/engine.hpp>
#include <opc_engine/recording/manifest.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using opc_ui::recordings::is_plain_recording_name;
using opc_ui::recordings::max_recording_name_bytes;
using opc_ui::recordings::not_a_recording_text;
using opc_ui::recordings::recording_folder_name;
using opc_ui::recordings::start_text;
using opc_ui_test::PluginRun;

// 2025-12-19 15:30:45 UTC.
constexpr std::int64_t dec19_153045 = 1'766'158'245'000;

// Checks recordings from the pure text rules up to the running plug-in. The table tests call the
// naming, name-checking and time-text functions directly with fixed times. The bench tests go
// through RecordingBench: they set or clear the application's wish in the host context, run frames
// until a toast or status appears, then read the queued requests, the snapshot and the folder on
// disk. Those requests pile up across frames, so a test that waits for a toast a second time has
// to clear them first.
struct FolderCase {
    const char* name;
    const char* id;
    const char* folder;
};

// Letters become lower case, other characters a dash each, and dashes at either end go. In "Pump
// #1 / Hall" the space and # give two dashes and " / " gives three. "#/?" leaves nothing, so
// "server" stands in. The last ten digits are year, month, day, hour and minute. In the "ber" case
// the literal is split because b and e are hex digits and would otherwise join the \x9c escape.
const FolderCase folder_cases[] = {
    {"plain", "Plant A", "plant-a-2512191530"},
    {"inner_runs_kept", "Pump #1 / Hall", "pump--1---hall-2512191530"},
    {"outer_dashes_dropped", " Tank 7 ", "tank-7-2512191530"},
    {"only_symbols", "#/?", "server-2512191530"},
    {"letter_outside_ascii_is_one_dash", "\xc3\x9c" "ber", "ber-2512191530"},
    {"dot_dot_is_no_path", "..", "server-2512191530"},
};

class RecordingFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(RecordingFolder, NamedAfterTheConnectionAndTheMinute) {
    const auto& c = GetParam();
    const std::string made = recording_folder_name(c.id, dec19_153045);
    EXPECT_EQ(made, c.folder);
    // Ties the two functions together: a name made for a new recording must also be one that a tab
    // accepts, or the recording could not be opened.
    EXPECT_TRUE(is_plain_recording_name(made));
}

INSTANTIATE_TEST_SUITE_P(Names, RecordingFolder, testing::ValuesIn(folder_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingFolder, AClockBefore1970AndAHugeIdStillGiveOnePlainName) {
    // Five milliseconds before 1970 would be 1969-12-31 23:59, but the name is held at the first
    // minute of 1970: 70-01-01 00:00.
    EXPECT_EQ(recording_folder_name("a", -5), "a-7001010000");
    const std::string made = recording_folder_name(std::string(1000, 'x'), dec19_153045);
    EXPECT_TRUE(is_plain_recording_name(made)) << made.size() << " bytes";
    // The id has to be cut short enough to leave room for the 11 bytes of the time and 8 more for
    // a counter, since a second folder in the same minute gets a suffix such as "-2".
    EXPECT_TRUE(is_plain_recording_name(made + "-9999999")) << "a later folder of the same minute opens too";
    EXPECT_TRUE(made.ends_with("-2512191530"));
}

struct TabNameCase {
    const char* name;
    // A std::string rather than a literal, because the length cases are built from
    // max_recording_name_bytes.
    std::string tab;
    bool plain;
};

// The last two rows pin the limit from both sides: exactly max_recording_name_bytes passes and one
// byte more fails. The names with a line feed or an escape character hold no path separator, so
// they show that control characters are refused on their own account.
const TabNameCase tab_name_cases[] = {
    {"made_here", "uasim-2512191530-2", true},
    {"parent", "..", false},
    {"climbs_out", "../escape", false},
    {"two_components", "a/b", false},
    {"absolute", "/etc", false},
    {"empty", "", false},
    {"line_feed", "a\nb", false},
    {"escape_character", "a\x1b[2Jb", false},
    {"too_long", std::string(max_recording_name_bytes + 1, 'r'), false},
    {"longest", std::string(max_recording_name_bytes, 'r'), true},
};

class RecordingTabName : public testing::TestWithParam<TabNameCase> {};

TEST_P(RecordingTabName, OnlyOnePlainFolderName) { EXPECT_EQ(is_plain_recording_name(GetParam().tab), GetParam().plain); }

INSTANTIATE_TEST_SUITE_P(Names, RecordingTabName, testing::ValuesIn(tab_name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StartCase {
    const char* name;
    std::int64_t started_ms;
    const char* text;
};

constexpr std::int64_t recording_day_ms = 86'400'000;
// 15:30:45 is 55'845 seconds into the day, so midnight is dec19_153045 less 55'845'000 ms.
constexpr std::int64_t dec19_midnight = dec19_153045 - (15 * 3600 + 30 * 60 + 45) * 1000;
// "now" is 2025-12-19 (a Friday) 15:30:45 UTC.
const StartCase start_cases[] = {
    {"today", dec19_153045 - 3'600'000, "Today, 14:30"},
    {"yesterday_late", dec19_midnight - 60'000, "Thu, 23:59"},
    {"midnight", dec19_midnight, "Today, 00:00"},
    {"six_days_back", dec19_153045 - 6 * recording_day_ms, "Sat, 15:30"},
    {"seven_days_back", dec19_153045 - 7 * recording_day_ms, "2025-12-12 15:30"},
    {"tomorrow", dec19_153045 + recording_day_ms, "2025-12-20 15:30"},
    {"out_of_range", INT64_MAX, ""},
};

class RecordingStart : public testing::TestWithParam<StartCase> {};

// The calendar day decides, not the hours gone by: 23:59 last night is under 16 hours ago and
// still reads "Thu". Weekdays reach back six days, to Saturday. Seven days back is a Friday like
// today, so it gets the full date, as does a time in the future. A time that no date can hold
// gives an empty text.
TEST_P(RecordingStart, DayWordWeekdayOrDate) {
    EXPECT_EQ(start_text(GetParam().started_ms, dec19_153045), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, RecordingStart, testing::ValuesIn(start_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- against the bench -------------------------------------------------------------------------

std::vector<std::string> toast_titles(PluginRun& run) {
    // Titles come out in the order they were queued and repeats are kept, so a caller can count
    // how often something was told.
    std::vector<std::string> out;
    for (const auto& r : run.host.requests)
        if (const auto* t = std::get_if<halvex::request::ShowToast>(&r)) out.push_back(t->title);
    return out;
}

bool toasted(PluginRun& run, std::string_view title) {
    const auto titles = toast_titles(run);
    // The whole title has to match: "Recording saved with gaps" does not count as "Recording
    // saved".
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

// The requests that ask the application to drop its wish to record `id`.
std::ptrdiff_t toggles_of(PluginRun& run, const std::string& id) {
    return std::count_if(run.host.requests.begin(), run.host.requests.end(), [&](const auto& r) {
        const auto* t = std::get_if<halvex::request::ToggleRecording>(&r);
        // Comparing with a filled optional means a request that carries no connection does not
        // match.
        return t && t->connection == std::optional<std::string>(id);
    });
}

// What a test changes before the plug-in is built: the recordings folder's path, the options.
using Prepare = void (*)(const fs::path& folder, opc_ui::plugin::PluginOptions& options);

// Owns a plug-in run whose recordings go to "recs" under the run's own directory. The host context
// is given the address of wanted, so a bench must stay where it is while a wish is set.
struct RecordingBench {
    PluginRun run;
    fs::path folder;
    std::string wanted = "uasim";
    std::shared_ptr<opc_engine::recording::RecordingStatus> last;  // the previous recording's status

    // The order matters: the folder goes into the environment before the options are made, and
    // prepare runs after that but before build, so it can put something in the folder's place or
    // swap a starter that the plug-in will use.
    explicit RecordingBench(Prepare prepare = nullptr) {
        folder = run.dir / "recs";
        run.env["OPC_UI_RECORDINGS_DIR"] = folder.string();
        auto options = run.options();
        if (prepare) prepare(folder, options);
        run.build(std::move(options));
    }
    // The application wants the bench recorded until the engine has written a little, then wants
    // nothing; true once the recording was saved.
    bool record_once() {
        // Without this a second call would find the first run's toasts and return before its own
        // recording had started or been saved.
        run.host.requests.clear();
        run.host.ctx.recording = &wanted;
        if (!run.frames_until([&] { return toasted(run, "Recording " + bench_name()); })) return false;
        // The engine keeps the previous recording's status until the new one registers.
        if (!run.frames_until([&] { return status() != last && status()->values.load() > 0; })) return false;
        // The next call tells the new run from this one by comparing pointers. Holding the old
        // status also keeps its address from being reused, which would make a new status look like
        // the old one. On the first call last is null, so the same comparison waits for a status
        // to exist.
        last = status();
        run.host.ctx.recording = nullptr;
        // Either ending counts as saved; a caller that cares about gaps has to look at the toasts
        // itself.
        return run.frames_until([&] { return toasted(run, "Recording saved") || toasted(run, "Recording saved with gaps"); });
    }
    // Dereferences the lookup, so it needs a snapshot that already holds "uasim".
    std::string bench_name() { return opc_ui_test::PluginProbe::snapshot(*run.plugin).connection("uasim")->name; }
    std::shared_ptr<opc_engine::recording::RecordingStatus> status() {
        const auto* entry = opc_ui_test::PluginProbe::live(*run.plugin).entry("uasim");
        // Gives null once the connection has no live entry, for example after it was deleted, so
        // waits that may run that early test the pointer first.
        return entry ? opc_ui_test::PluginProbe::live(*run.plugin).shared->recordings.status(entry->conn) : nullptr;
    }
    std::vector<std::string> folders() const {
        std::vector<std::string> out;
        // The iterator throws if the folder does not exist and yields names in no fixed order,
        // hence the sort.
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The wall clock of the window and of the engine, which stamp a run and its status alike.
std::atomic<std::int64_t> bench_wall_ms{0};

void clocks_at_bench_wall(const fs::path&, opc_ui::plugin::PluginOptions& options) {
    // Wraps the engine's start: only the wall clock is replaced and the other inputs pass through
    // untouched.
    options.starters.engine = [](opc_engine::engine::StartInputs inputs) {
        inputs.wall_ms = [] { return bench_wall_ms.load(); };
        return opc_engine::engine::EngineHandle::start(std::move(inputs));
    };
}

TEST(RecordingsBench, StartStopAndListTwoRecordingsOfOneConnectionInTwoFolders) {
    constexpr std::int64_t dec31_142805 = 1'798'727'285'000;  // 2026-12-31 14:28:05 UTC
    bench_wall_ms = dec31_142805;
    RecordingBench bench(clocks_at_bench_wall);
    // The plug-in's own clock can be set only once it is built, while the engine got its clock
    // during build. Both must read the same value, because a status older than the run that was
    // asked for is taken as a recording that did not start.
    opc_ui_test::PluginProbe::live(*bench.run.plugin).clock.wall_ms = [] { return bench_wall_ms.load(); };
    ASSERT_TRUE(bench.run.bench_connected());
    ASSERT_TRUE(bench.record_once()) << testing::PrintToString(toast_titles(bench.run));
    // The wish dropped and came back within the same minute.
    bench_wall_ms = dec31_142805 + 50'000;
    ASSERT_TRUE(bench.record_once()) << testing::PrintToString(toast_titles(bench.run));

    const auto made = bench.folders();
    // The second run starts at 14:28:55, 50 seconds after the first, so both names share the
    // minute 1428 and the later one gets "-2".
    EXPECT_EQ(made, (std::vector<std::string>{"uasim-2612311428", "uasim-2612311428-2"}));
    // A scan made while the second run was still being written lists it as it was then; the list
    // follows once the run's end is written.
    ASSERT_TRUE(bench.run.frames_until([&] {
        const auto& rows = opc_ui_test::PluginProbe::snapshot(*bench.run.plugin).recordings;
        return rows.size() == 2 && std::none_of(rows.begin(), rows.end(), [](const auto& r) { return r.incomplete; });
    })) << testing::PrintToString(toast_titles(bench.run));
    std::vector<std::string> listed;
    for (const auto& row : opc_ui_test::PluginProbe::snapshot(*bench.run.plugin).recordings) {
        listed.push_back(row.title);
        EXPECT_EQ(row.server, "uasim");
        EXPECT_FALSE(row.incomplete) << row.title;
        EXPECT_EQ(row.when, "Today, 14:28");
        EXPECT_GT(row.values, 0u) << row.title;
    }
    // The list's own order is not under test, so the titles are sorted to compare with folders(),
    // which is sorted too.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, made);
}

TEST(RecordingsBench, AStartWithoutASessionIsToldOnceAndTheWishDropped) {
    RecordingBench bench;
    // Waits only until the connection is known, not until it is connected, so the wish arrives
    // while there is no session.
    ASSERT_TRUE(bench.run.frames_until([&] { return opc_ui_test::PluginProbe::snapshot(*bench.run.plugin).connection("uasim") != nullptr; }));
    bench.run.host.ctx.recording = &bench.wanted;
    // The wish stays set for three ticks; telling it on every tick would give three toasts where
    // one is expected.
    for (int i = 0; i < 3; ++i) bench.run.tick();
    const auto titles = toast_titles(bench.run);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Cannot record"), 1) << testing::PrintToString(titles);
    const auto drop = std::find_if(bench.run.host.requests.begin(), bench.run.host.requests.end(), [](const auto& r) {
        const auto* t = std::get_if<halvex::request::ToggleRecording>(&r);
        return t && t->connection == std::optional<std::string>("uasim");
    });
    EXPECT_NE(drop, bench.run.host.requests.end()) << "the application is asked to drop the wish";
    // Passes when the folder was never made or is empty: a refused start leaves no recording
    // behind.
    EXPECT_FALSE(fs::exists(bench.folder) && !fs::is_empty(bench.folder));
}

// A connection deleted while it records: its recording is stopped and saved, and said so.
TEST(RecordingsBench, DeletingTheRecordedConnectionSavesItsRecording) {
    RecordingBench bench;
    ASSERT_TRUE(bench.run.bench_connected());
    bench.run.host.ctx.recording = &bench.wanted;
    // Deleting only after values were written makes sure there is a recording to save.
    ASSERT_TRUE(bench.run.frames_until([&] { return bench.status() && bench.status()->values.load() > 0; }));
    opc_ui_test::PluginProbe::queue(*bench.run.plugin, opc_ui::action::UiAction{opc_ui::action::DeleteConnection{"uasim"}});
    const auto frame = [&] {
        // One second of UI time per frame lets a wait measured in UI time run out within the test.
        bench.run.harness.advance(1.0);
        bench.run.tick();
    };
    // Stops on the wrong ending as well, so a failure shows up below with its toasts instead of as
    // a wait that ran out.
    ASSERT_TRUE(opc_ui_test::frames_until(*bench.run.plugin, frame, [&] {
        return toasted(bench.run, "Recording saved") || toasted(bench.run, "The recording did not start");
    }));
    EXPECT_TRUE(toasted(bench.run, "Recording saved")) << testing::PrintToString(toast_titles(bench.run));
    EXPECT_FALSE(toasted(bench.run, "The recording did not start"));
}

// The path of the recordings folder holds a file: the recorder cannot make the recording's folder.
void folder_is_a_file(const fs::path& folder, opc_ui::plugin::PluginOptions&) { hvx_test::write_text(folder, "not a folder"); }

// The engine's clock runs an hour behind: every status it reports is older than the run asked for.
void engine_clock_behind(const fs::path&, opc_ui::plugin::PluginOptions& options) {
    options.starters.engine = [](opc_engine::engine::StartInputs inputs) {
        inputs.wall_ms = [] {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            return std::chrono::duration_cast<std::chrono::milliseconds>(now - std::chrono::hours(1)).count();
        };
        return opc_engine::engine::EngineHandle::start(std::move(inputs));
    };
}

struct EndCase {
    const char* name;
    Prepare prepare;
    double frame_s;    // UI time per frame
    const char* told;  // the toast that says how the run ended
};

// A refused write is reported at the normal frame time. A missing start is noticed only after UI
// time has passed, so that case moves a full second per frame, 60 times faster.
const EndCase end_cases[] = {
    {"write_failed", folder_is_a_file, 1.0 / 60, "The recording failed"},
    {"did_not_start", engine_clock_behind, 1.0, "The recording did not start"},
};

class RecordingEndsOnItsOwn : public testing::TestWithParam<EndCase> {};

// The application's wish still names the bench after the run ended (the shell acts on the request
// later): the run is not started again meanwhile.
TEST_P(RecordingEndsOnItsOwn, TheWishIsDroppedOnceAndNothingStartsAgain) {
    const auto& c = GetParam();
    RecordingBench bench(c.prepare);
    ASSERT_TRUE(bench.run.bench_connected());
    // Drops the toasts from connecting, so the counts at the end cover just this run.
    bench.run.host.requests.clear();
    bench.run.host.ctx.recording = &bench.wanted;
    const auto frame = [&] {
        bench.run.harness.advance(c.frame_s);
        bench.run.tick();
    };
    ASSERT_TRUE(opc_ui_test::frames_until(*bench.run.plugin, frame, [&] { return toasted(bench.run, c.told); }))
        << testing::PrintToString(toast_titles(bench.run));
    // The wish is still set here, so each of these 20 frames is a chance to start again. The wait
    // of up to 50 ms gives the engine real time to report, about a second in all.
    for (int i = 0; i < 20; ++i) {
        frame();
        opc_ui_test::PluginProbe::live(*bench.run.plugin).shared->changed.wait_for(std::chrono::milliseconds(50));
    }
    const auto titles = toast_titles(bench.run);
    // A second start would raise its own "Recording" toast, so a count of one shows that nothing
    // started again.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Recording " + bench.bench_name()), 1) << testing::PrintToString(titles);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), c.told), 1) << testing::PrintToString(titles);
    EXPECT_EQ(toggles_of(bench.run, "uasim"), 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, RecordingEndsOnItsOwn, testing::ValuesIn(end_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingsBench, AHostileTabNameReadsNothingOutsideTheRecordingsFolder) {
    RecordingBench bench;
    // A real recording beside the recordings folder, which "../escape" would reach.
    fs::create_directories(bench.run.dir / "escape");
    opc_engine::Manifest m;
    m.version = opc_engine::recording::manifest_version;
    m.name = "escape";
    // The manifest has to be valid: if "../escape" led to nothing readable, a failed load would
    // not show that the name itself was refused.
    ASSERT_TRUE(opc_engine::recording::write_manifest(bench.run.dir / "escape", m));
    const std::vector<std::string> hostile{"../escape", "a/b", "x\ny", std::string(300, 'r')};
    for (const auto& name : hostile)
        opc_ui_test::PluginProbe::queue(*bench.run.plugin, opc_ui::action::UiAction{opc_ui::action::OpenView{opc_ui::state::ViewKey{opc_ui::state::ViewKey::Recording{name}}}});
    // A single tick is enough because a refused name gets its Failed entry at once, with no reader
    // to wait for.
    bench.run.tick();
    for (const auto& name : hostile) {
        const auto& loads = opc_ui_test::PluginProbe::pages(*bench.run.plugin).recording_loads.loads;
        const auto it = loads.find(name);
        ASSERT_NE(it, loads.end()) << name;
        const auto* failed = std::get_if<opc_ui::recordings::Failed>(&it->second);
        ASSERT_NE(failed, nullptr) << name << " was read";
        // The text tells a refused name from a recording that was looked for and could not be
        // read.
        EXPECT_EQ(failed->text, not_a_recording_text);
    }
}

}  // namespace
