// The recordings page: table rows from recorder files in a real folder, the frame a frame log hands
// to the decoder, the folder opener that never goes through a shell, and the delete road in the
// headless harness (Delete, the confirmation, the files gone, the toast).
#include "engine_wakes.hpp"

#include <mb_ui/explorer/rows.hpp>
#include <mb_ui/plugin/plugin.hpp>
#include <mb_ui/recordings/model.hpp>
#include <mb_ui/recordings/page.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui_testing/plugin_probe.hpp>

#include <hvx_test/support.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <hvx_core/hex_text.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using mb_ui_test::PluginProbe;

namespace {

namespace rec = mb_ui::recordings;
namespace fs = std::filesystem;

// Creates the parent folders as needed and replaces a file that is already there. `age` sets the
// file time back from now, which gives each test a fixed order of recordings, since the list shows
// the newest first; without it the file counts as just written.
void write(const fs::path& path, std::string_view text, fs::file_time_type::duration age = {}) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement. A
    // stream still open here could write its buffer after the next line and bring the file time
    // back to now.
    std::ofstream(path, std::ios::binary) << text;
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// Two recordings in the recordings folder and a subfolder: one of a known connection with both
// files, one without a connection and with only a frame log.
struct RecordingsFixture {
    hvx_test::TempDir dir;
    fs::path folder = dir / "recordings";
    RecordingsFixture() {
        // One header line and three data lines, 51 + 3 * 11 = 84 bytes.
        write(folder / "plant-20240307-090500-readings.csv",
              "time,unit,register,raw_words,value,unit_of_measure\n1,1,a,1,1,\n2,1,a,1,1,\n3,1,a,1,1,\n", std::chrono::hours(1));
        // Two frames in 26 + 23 = 49 bytes, with the same stem as the readings file, so that both
        // join into one recording.
        write(folder / "plant-20240307-090500-frames.txt", "> 01 03 00 00 00 0A C5 CD\n< 01 03 02 00 07 F9 86\n",
              std::chrono::hours(1));
        // 1600 bytes without a line feed or a frame, one hour older than the other recording,
        // which puts it in the second row.
        write(folder / "old" / "bench-frames.txt", std::string(1600, 'x'), std::chrono::hours(2));
    }
};

TEST(RecordingsPage, TableRowsFromAFolder) {
    RecordingsFixture f;
    mb_ui::recordings::RecordingsList list;
    ASSERT_EQ(mb_ui::recordings::scan(list, f.folder, {"plant"}), 2u);
    // The same id twice: the first pair wins, so the row below shows "Plant line" and not "saved
    // name".
    const rec::Names names{{"plant", "Plant line"}, {"plant", "saved name"}};
    const auto& c = tessel_ui::theme::DARK;
    // Collects the texts of all eight columns of one row, so that a row is compared as a whole.
    auto row = [&](std::size_t r) {
        std::vector<std::string> texts;
        for (std::size_t k = 0; k < 8; ++k) texts.push_back(rec::table_cell(list.entries, r, k, names, c).text);
        return texts;
    };
    // The expected start text comes from the page's own formatter. The row check therefore shows
    // that the column uses it, but does not pin the format itself.
    const auto started = mb_ui::recordings::format_started(list.entries[0]).value();
    // The readings count leaves out the header: four lines give 3. The size is that of both files
    // together, 84 + 49 = 133 bytes.
    EXPECT_EQ(row(0), (std::vector<std::string>{"1", "plant-20240307-090500", "Plant line", started, "3", "2", "133 B", ""}));
    // The stem "bench" belongs to no known connection, so the cell holds a dash in the muted
    // colour instead of a name.
    EXPECT_EQ(row(1)[2], "\u2014");
    EXPECT_EQ(rec::table_cell(list.entries, 1, 2, names, c).colour, c.text_muted);
    EXPECT_EQ(row(1)[4], "0") << "no readings file";
    EXPECT_EQ(row(1)[6], "2 KB");
    // The list has two entries, so row 2 is the first one past its end; the cell must come back
    // empty instead of reading beyond the list.
    EXPECT_EQ(rec::table_cell(list.entries, 2, 0, names, c).text, "") << "past the list";
    EXPECT_EQ(rec::table_cell(list.entries, 0, 4, names, c).colour, c.code_number);

    EXPECT_EQ(rec::size_text(999), "999 B");
    EXPECT_EQ(rec::size_text(1600), "2 KB");
    // The units are decimal: 2,500,000 / 1,000,000 = 2.5, while a divisor of 1024 * 1024 would
    // give about 2.4. Kilobytes are rounded to whole numbers, so 1600 bytes read as 2 KB.
    EXPECT_EQ(rec::size_text(2'500'000), "2.5 MB");
    mb_ui::recordings::RecordingEntry header_only;
    // A readings file with nothing but its header line holds no readings.
    header_only.readings = mb_ui::recordings::RecordingFile{"x", std::nullopt, 10, 1};
    EXPECT_EQ(rec::readings_count(header_only), 0u);
    // A file without even a header must also count as 0; taking the header off zero lines must not
    // go below zero.
    header_only.readings->lines = 0;
    EXPECT_EQ(rec::readings_count(header_only), 0u);
    // An id that is not in the list of names is shown as it is.
    EXPECT_EQ(rec::display_name(std::string("gone"), names), "gone");
}

TEST(RecordingsPage, FrameForTheDecoder) {
    struct Case {
        const char* what;
        std::string_view log;
        std::optional<std::string> frame;
    };
    const Case cases[] = {
        {"recorder request line", "12:00:00.000 > 01 03 00 00 00 0A C5 CD\n", "01 03 00 00 00 0A C5 CD"},
        {"a reply line wins over earlier lines", "a 01 02 03 04 05\n< 11 22 33 44 55 66 77\n", "11 22 33 44 55 66 77"},
        {"the first line without a mark is kept", "a 01 02 03 04\nb 05 06 07 08 09\n", "01 02 03 04"},
        {"three tokens are no frame", "01 02 03\n< 0a 0B 0c\n", std::nullopt},
        {"case kept, commas split", "x 01,03,00,0a\r\n", "01 03 00 0a"},
        {"foreign tokens end a run", "0x0A 01 02 A 03 04 05 06 123 07\n", "03 04 05 06"},
        {"first of equal runs", "01 02 03 04 zz 05 06 07 08\n", "01 02 03 04"},
        {"last line without a line feed", "nothing\n< 01 02 03 04", "01 02 03 04"},
        {"unicode blanks separate", "01\u00a002\u200303\u300004\n", "01 02 03 04"},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides are optionals, so a log without a frame must give no value, and an empty
        // string would not pass.
        EXPECT_EQ(rec::frame_hex(c.log), c.frame);
    }
}

TEST(RecordingsPage, OpenerGetsTheFolderAsOneArgumentWithoutAShell) {
    hvx_test::TempDir dir;
    // A blank, a semicolon and a command substitution: a shell would split this text and run parts
    // of it, while a program started directly gets it as a single argument.
    const fs::path odd = dir / "a b;touch pwned$(id)";
    auto pid = rec::spawn_program("touch", odd.string());
    ASSERT_TRUE(pid) << pid.error();
    int status = 0;
    // Waits for `touch` to end before the folder is looked at, and collects the child process so
    // that it does not stay behind as a zombie.
    ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(odd)) << "the whole text is one file name";
    // A relative path, looked up in the working folder of the test, which is where a child started
    // from here would create it.
    EXPECT_FALSE(fs::exists("pwned")) << "nothing after ';' ran";
    // Exactly one entry in the folder: the argument was not split into several file names.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    // A value means failure here, the other way round from `spawn_program` above, where a value is
    // the process id.
    EXPECT_TRUE(rec::launch_detached("hvx-no-such-opener", "/tmp").has_value()) << "a program that cannot start is reported";
}

TEST(RecordingsPage, FolderOfARecording) {
    mb_ui::recordings::RecordingEntry e;
    // With neither file known the recordings folder itself is the answer.
    EXPECT_EQ(rec::folder_of(e, "/r"), fs::path("/r"));
    e.frames = mb_ui::recordings::RecordingFile{"/r/sub/x-frames.txt", std::nullopt, 1, 1};
    EXPECT_EQ(rec::folder_of(e, "/r"), fs::path("/r/sub"));
    e.readings = mb_ui::recordings::RecordingFile{"/q/x-readings.csv", std::nullopt, 1, 1};
    // With both files set, the folder of the readings file goes before that of the frame log.
    EXPECT_EQ(rec::folder_of(e, "/r"), fs::path("/q"));
}

// A plug-in without an engine whose recordings scans start with `spawn` (none: real threads).
std::unique_ptr<mb_ui::plugin::ModbusPlugin> page_plugin(const hvx_test::TempDir& dir, mb_ui::recordings::RecordingsScan::Spawn spawn) {
    mb_ui::plugin::PluginOptions o;
    // No engine runs, so commands given by the page stay in the queue, where the tests count them.
    o.start_engine = false;
    o.spawn_scan = std::move(spawn);
    return std::make_unique<mb_ui::plugin::ModbusPlugin>(mb_ui_test::folders_in(dir), o);
}

// The page as the tab draws it, on a plug-in without an engine. Its recordings scans are run by
// `settle`, one batch after the other, on the test's thread.
struct RecordingsPage {
    // The order of the members matters: the plug-in is built from `dir` and its spawn function
    // fills `scans`, so both come before it, and `view` and `folder` are taken from the finished
    // plug-in. Destruction goes the other way, so the plug-in is gone before `scans` and the
    // folder are.
    hvx_test::TempDir dir;
    std::vector<std::function<void()>> scans;  // started and not run yet
    std::unique_ptr<mb_ui::plugin::ModbusPlugin> plugin = page_plugin(dir, [this](std::function<void()> body) {
        // Keeps the scan for `settle` and reports it as started. The function holds `this`, so a
        // RecordingsPage must stay where it was built.
        scans.push_back(std::move(body));
        return true;
    });
    mb_ui::plugin::ViewCtx view = plugin->page_ctx();
    tessel_ui::testing::Harness harness;
    mb_ui::plugin::RecordingsState state;
    fs::path folder = mb_ui_test::PluginProbe::store(*plugin).recordings_dir;
    // One frame of the window: the plug-in's per-frame scan step, then the tab.
    void frame() {
        mb_ui_test::PluginProbe::recordings(*plugin).follow_scan();
        harness.frame([&](tessel_ui::Ui& ui) { rec::show(ui, view, state); });
    }
    // Frames until no scan runs or waits to start, each started scan run to its end in between.
    void settle() {
        // This first frame lets the plug-in start a scan that is due. Without it `busy` could
        // still be false and the loop would end before anything was scanned.
        frame();
        while (mb_ui_test::PluginProbe::recordings(*plugin).scan().busy()) {
            // The batch is moved out first, so a scan started meanwhile goes into the emptied
            // `scans` and cannot disturb the loop over this batch.
            auto started = std::move(scans);
            scans.clear();
            for (auto& scan : started) scan();
            frame();
        }
    }
    // The page's text line by line (the harness reads glyphs, so blanks are not in it).
    std::string text() const {
        std::string out;
        // The rectangle is far larger than the window, so every line of the page is inside it.
        for (const auto& line : harness.text_lines_in(tessel_ui::Rect({0, 0}, {10000, 10000}))) out += line + "\n";
        return out;
    }
    bool shows(std::string words) const {
        // The text of the page has no blanks, so they are taken out of the words too: "No
        // recordings yet" is looked up as "Norecordingsyet". Words that the page breaks over two
        // lines are not found, because `text` puts a line feed between them.
        std::erase(words, ' ');
        return text().find(words) != std::string::npos;
    }
    // Looks the item up among those of the frame drawn last, so a frame must have been drawn since
    // the state changed. With `last` the item drawn last wins, which is how a test reaches the
    // button of the confirmation when the page has one with the same id.
    void click(std::string_view id, bool last = false) {
        // A width of zero stands for "not found yet": it lets the first match in and makes the
        // check below fail when there is no such item.
        tessel_ui::Rect rect;
        for (const auto& item : harness.ctx().items())
            if (item.id == id && (last || rect.width() == 0)) rect = item.response.rect;
        ASSERT_GT(rect.width(), 0) << id;
        // The frames of the click draw the page without the `follow_scan` step, so a test calls
        // `frame` or `settle` afterwards to see a rescan.
        harness.click(rect.centre(), [&](tessel_ui::Ui& ui) { rec::show(ui, view, state); });
    }
};

TEST(RecordingsPage, DeleteAsksFirstThenRemovesBothFilesAndRescans) {
    RecordingsPage t;
    write(t.folder / "bench-20240101-000000-readings.csv", "h\n1\n", std::chrono::hours(2));
    write(t.folder / "bench-20240101-000000-frames.txt", "> 01 03 00 00 00 01 84 0A\n", std::chrono::hours(2));
    write(t.folder / "keep-frames.txt", "> 01 03 00 00 00 01 84 0A\n", std::chrono::hours(1));
    t.settle();
    ASSERT_EQ(t.state.list.entries.size(), 2u);
    // The newest recording, "keep", is entry 0, which makes "bench" entry 1. The frame after this
    // line draws the page for the new selection before Delete is clicked.
    t.state.list.selected = 1;
    t.frame();
    ASSERT_EQ(t.state.list.entries[1].stem, "bench-20240101-000000");
    t.click("Delete");
    // The first click only notes which recording is meant; the files go with the second Delete, in
    // the confirmation.
    ASSERT_TRUE(t.state.pending_delete);
    EXPECT_EQ(t.state.pending_delete->stem, "bench-20240101-000000");
    EXPECT_TRUE(fs::exists(t.folder / "bench-20240101-000000-readings.csv")) << "nothing removed before the confirmation";

    t.click("Cancel");
    EXPECT_FALSE(t.state.pending_delete);
    EXPECT_EQ(t.state.list.entries.size(), 2u);

    t.click("Delete");
    ASSERT_TRUE(t.state.pending_delete);
    // A rescan in between puts another recording at the selected place; the confirmation stays on
    // the one the user picked.
    write(t.folder / "aaa-frames.txt", "x\n", std::chrono::minutes(90));
    // Asks for the rescan that `settle` then carries out.
    mb_ui_test::PluginProbe::recordings(*t.plugin).mark_stale();
    t.settle();
    ASSERT_EQ(t.state.list.entries.size(), 3u);
    // Both the page and the open confirmation have an item "Delete"; `true` picks the one drawn
    // last, the confirmation's.
    t.click("Delete", true);
    EXPECT_FALSE(t.state.pending_delete);
    EXPECT_FALSE(fs::exists(t.folder / "bench-20240101-000000-readings.csv"));
    EXPECT_FALSE(fs::exists(t.folder / "bench-20240101-000000-frames.txt"));
    EXPECT_TRUE(fs::exists(t.folder / "aaa-frames.txt"));
    EXPECT_TRUE(fs::exists(t.folder / "keep-frames.txt"));
    // The list changes only when a scan answers, so the deleted recording leaves it here.
    t.settle();
    ASSERT_EQ(t.state.list.entries.size(), 2u) << "rescanned after the delete";
    // Stops the test when there is no toast, since the next lines dereference it.
    ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast());
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast()->title, "Recording deleted");
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast()->body, "bench-20240101-000000");
}

TEST(RecordingsPage, DeleteOfAFileRemovedByHandStillRemovesTheOther) {
    RecordingsPage t;
    write(t.folder / "x-readings.csv", "h\n");
    write(t.folder / "x-frames.txt", "> 01 02 03 04\n");
    t.settle();
    ASSERT_EQ(t.state.list.entries.size(), 1u);
    t.click("Delete");
    // The file goes after the confirmation has opened, so the page still counts on both files when
    // the second click comes.
    fs::remove(t.folder / "x-readings.csv");
    t.click("Delete", true);
    // The failed removal of the readings file must not keep the frame log from being removed; the
    // toast then names the file that failed.
    EXPECT_FALSE(fs::exists(t.folder / "x-frames.txt"));
    ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast());
    EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast()->title, "Could not delete every file");
    EXPECT_NE(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast()->body.find("x-readings.csv"), std::string::npos) << mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast()->body;
}

TEST(RecordingsPage, OpenInDecoderQueuesTheFrameAndStopQueuesTheCommand) {
    RecordingsPage t;
    write(t.folder / "x-frames.txt", "> 01 03 00 00 00 0A C5 CD\n");
    // A running recording is put into the state by hand, so that the page offers Stop.
    PluginProbe::idle_state(*t.plugin).recording = mb_engine::model::RecordingStatus{"x", "", 0, 1234, 56};
    t.settle();
    t.click("Open in decoder");
    ASSERT_EQ(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().requests().size(), 1u);
    // The request carries bytes; they are written as spaced hex again to compare them with the
    // line in the log.
    EXPECT_EQ(hvx_core::hex::spaced(std::get<halvex::request::OpenDecoder>(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().requests()[0]).bytes), "01 03 00 00 00 0A C5 CD");
    t.click("Stop");
    t.click("Stop");
    std::size_t stops = 0;
    for (const auto& c : mb_ui_test::PluginProbe::engine(*t.plugin).commands()) stops += std::holds_alternative<mb_engine::engine::Command::StopRecording>(c.value);
    // Nothing carries out the first command, so the recording still runs for the page and the
    // second click queues another one.
    EXPECT_EQ(stops, 2u);
    // The recording ends: the next frame scans again and finds the new file.
    write(t.folder / "y-frames.txt", "> 01 02 03 04\n");
    // The change from a running recording to none is what sets off the scan; the test does not
    // mark the list as stale.
    PluginProbe::idle_state(*t.plugin).recording.reset();
    t.settle();
    EXPECT_EQ(t.state.list.entries.size(), 2u);
}

// While the application records the connection, Stop takes the road of the toolbar's record
// button: the application's recording ends (its toolbar, timer and menus with it) and the engine's
// recording stops because the plug-in follows the application, not behind its back.
TEST(RecordingsPage, StopEndsTheApplicationsRecording) {
    RecordingsPage t;
    std::vector<halvex::PluginRequest> requests;
    // The plug-in comes with saved connections, and this takes the second; `at` throws if there
    // are fewer.
    const std::string client = mb_ui_test::PluginProbe::store(*t.plugin).connections.at(1).id;
    mb_ui_test::PluginProbe::recordings(*t.plugin).follow(&client);  // what each frame does with the application's recording
    ASSERT_EQ(mb_ui_test::PluginProbe::recordings(*t.plugin).connection(), client);
    PluginProbe::idle_state(*t.plugin).recording = mb_engine::model::RecordingStatus{client, "", 0, 1234, 56};
    // Drops what following the application has queued so far, so that the count at the end covers
    // only what comes after.
    PluginProbe::commands(*t.plugin).clear();
    const auto stops = [&] {
        return std::ranges::count_if(mb_ui_test::PluginProbe::engine(*t.plugin).commands(), [](const auto& c) {
            return std::holds_alternative<mb_engine::engine::Command::StopRecording>(c.value);
        });
    };
    t.frame();
    t.click("Stop");
    // Moves the requests queued by the click into `requests`, as the application would receive
    // them.
    mb_ui_test::PluginProbe::action_flow(*t.plugin).apply(requests);
    std::vector<std::optional<std::string>> toggles;
    for (const auto& r : requests)
        if (const auto* toggle = std::get_if<halvex::request::ToggleRecording>(&r)) toggles.push_back(toggle->connection);
    // Exactly one toggle, carrying the id of the recorded connection.
    EXPECT_EQ(toggles, std::vector<std::optional<std::string>>{client}) << "the application is asked to stop";

    // The application records nothing from now on: the engine's recording stops with it, once.
    mb_ui_test::PluginProbe::recordings(*t.plugin).follow(nullptr);
    EXPECT_EQ(mb_ui_test::PluginProbe::recordings(*t.plugin).connection(), std::nullopt);
    // The count covers the click as well: had the click also sent the engine a stop of its own,
    // there would be two.
    EXPECT_EQ(stops(), 1);
}

// A rescan that lists a newer recording at the top leaves the selection on the recording the user
// picked: the inspector and its actions stay on it.
TEST(RecordingsPage, ARescanKeepsTheSelectedRecording) {
    struct Case {
        const char* what;
        std::function<void(RecordingsPage&)> rescan;
    };
    const std::vector<Case> cases{
        {"a recording ends",
         [](RecordingsPage& t) {
             PluginProbe::idle_state(*t.plugin).recording = mb_engine::model::RecordingStatus{"x", "", 0, 1234, 56};
             // The page has to see the recording run for one frame; otherwise its end would be no
             // change and no scan would follow.
             t.frame();
             // Written without an age, so it is newer than the other two and goes to the top of
             // the list.
             write(t.folder / "new-frames.txt", "> 03 03 00 00 00 01\n");
             PluginProbe::idle_state(*t.plugin).recording.reset();
             t.settle();
         }},
        {"the folder rescanned by hand",
         [](RecordingsPage& t) {
             write(t.folder / "new-frames.txt", "> 03 03 00 00 00 01\n");
             // The id of this button is its icon followed by its label, so both are needed to find
             // it.
             t.click(std::string(tessel_ui::icons::refresh_cw) + "Rescan the folder");
             t.settle();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingsPage t;
        // The first byte differs between the two logs, 01 and 02, so the frame handed over later
        // tells which recording was used.
        write(t.folder / "a-frames.txt", "> 01 03 00 00 00 01\n", std::chrono::hours(1));
        write(t.folder / "b-frames.txt", "> 02 03 00 00 00 01\n", std::chrono::hours(2));
        t.settle();
        ASSERT_EQ(t.state.list.entries.size(), 2u);
        t.state.list.selected = 1;
        t.frame();
        ASSERT_EQ(t.state.list.entries[1].stem, "b");

        c.rescan(t);
        ASSERT_EQ(t.state.list.entries.size(), 3u);
        ASSERT_EQ(t.state.list.entries[0].stem, "new");
        // The order is now new, a, b, so the selection has to move from index 1 to 2 to stay on
        // "b".
        EXPECT_EQ(t.state.list.entries.at(t.state.list.selected).stem, "b");
        t.click("Open in decoder");
        ASSERT_EQ(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().requests().size(), 1u);
        // The action follows the selection too: an index left at 1 would hand over the frame of
        // "a", which begins with 01.
        EXPECT_EQ(hvx_core::hex::spaced(std::get<halvex::request::OpenDecoder>(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().requests()[0]).bytes), "02 03 00 00 00 01");
    }
}

TEST(RecordingsPage, EmptyFolderShowsTheNotice) {
    RecordingsPage t;
    // This frame starts the scan, but its body waits in `scans`, so the page is seen before an
    // answer.
    t.frame();
    EXPECT_TRUE(t.shows("Scanning")) << "nothing listed before the scan answers";
    t.settle();
    EXPECT_TRUE(t.state.list.entries.empty());
    // `scanned` tells an empty folder from one that has not been read yet; both have no entries.
    EXPECT_TRUE(t.state.list.scanned);
    EXPECT_TRUE(t.shows("No recordings yet")) << t.text();
    EXPECT_FALSE(t.harness.item("Open folder"));
}

TEST(RecordingsPage, AFolderThatCannotBeReadIsExplained) {
    RecordingsPage t;
    // The folder is removed before the first frame, so the very first scan fails. `settle` must
    // still come to an end, with the reason on the page.
    fs::remove_all(t.folder);
    t.settle();
    EXPECT_TRUE(t.shows("The recordings folder could not be read:")) << t.text();
}

// A recordings folder holding a frame log that never ends (a FIFO nobody writes to) stands for
// one too large to read in a frame: the tab still draws, and the list comes once the file ends.
TEST(RecordingsPage, DrawingNeverWaitsForTheFolderToBeRead) {
    hvx_test::TempDir dir;
    // With an empty spawn function the scans run on real threads, as this test needs: one run on
    // the test's thread would block on the FIFO.
    auto plugin = page_plugin(dir, {});
    const fs::path folder = mb_ui_test::PluginProbe::store(*plugin).recordings_dir;
    write(folder / "a-frames.txt", "> 01 03 00 00 00 01\n");
    const fs::path endless = folder / "b-frames.txt";
    // Opening a FIFO for reading waits until a writer opens it, so the scan hangs at this file.
    ASSERT_EQ(::mkfifo(endless.c_str(), 0600), 0) << std::strerror(errno);
    mb_ui::plugin::ViewCtx view = plugin->page_ctx();
    tessel_ui::testing::Harness harness;
    mb_ui::plugin::RecordingsState state;
    const auto frame = [&] {
        mb_ui_test::PluginProbe::recordings(*plugin).follow_scan();
        harness.frame([&](tessel_ui::Ui& ui) { rec::show(ui, view, state); });
    };
    // Lets a reader of the FIFO that waits for a writer go on; it then reads the end of the file.
    const auto end_the_file = [&] {
        // With O_NONBLOCK the open fails at once when nobody reads, so this never blocks the test.
        // When a reader is there, opening and closing without a write gives it an empty file.
        if (const int fd = ::open(endless.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
    };
    // The frames run on a thread of their own, so that a draw that blocks shows up as a timeout
    // and does not hang the test.
    auto drawn = std::async(std::launch::async, [&] {
        frame();
        frame();
    });
    // The result is kept before the loop below frees a blocked draw. Without that loop the future
    // would wait forever for its thread; when the frames returned in time, the loop does nothing
    // and the FIFO stays unread.
    const bool returned = drawn.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    while (drawn.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) end_the_file();
    EXPECT_TRUE(returned) << "the tab waited for the folder to be read";
    // The frames came back while the scan was still held at the FIFO, so nothing can be listed
    // yet.
    EXPECT_FALSE(state.list.scanned);

    // Up to 1000 rounds of 10 ms, about ten seconds. The file is ended in every round because the
    // scan thread may not have opened it yet.
    for (int i = 0; i < 1000 && !state.list.scanned; ++i) {
        end_the_file();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frame();
    }
    ASSERT_TRUE(state.list.scanned) << "the scan thread answered";
    ASSERT_EQ(state.list.entries.size(), 2u);
}

// A frame log that is still being written (a FIFO whose writer stays) hands over its first reply
// at once: Open in decoder reads no further than that line.
TEST(RecordingsPage, OpenInDecoderStopsAtTheFirstReply) {
    RecordingsPage t;
    const fs::path log = t.folder / "x-frames.txt";
    // An ordinary file at first, because `settle` runs the scan on this thread and a FIFO would
    // block it. It is replaced under the same name once the recording is listed.
    write(log, "> 01 03 00 00 00 0A C5 CD\n");
    t.settle();
    fs::remove(log);
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0) << std::strerror(errno);
    // Opening the FIFO blocks until there is a writer, so the click runs on another thread while
    // this one becomes the writer.
    auto clicked = std::async(std::launch::async, [&] { t.click("Open in decoder"); });
    int writer = -1;
    // The open succeeds only once the page has the log open for reading. The loop also ends if the
    // click returns without opening it, and the check below then fails.
    while (writer < 0 && clicked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        writer = ::open(log.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0) << "the frame log was opened";
    const std::string_view lines = "> 01 03 00 00 00 0A C5 CD\n< 01 03 02 00 07 F9 86\n";
    EXPECT_EQ(::write(writer, lines.data(), lines.size()), ssize_t(lines.size()));
    // The writer is still open here, so a page that reads to the end of the file would be waiting.
    // Closing it afterwards ends the file and lets the click finish in either case.
    const bool returned = clicked.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    ::close(writer);
    clicked.wait();
    EXPECT_TRUE(returned) << "the page read on past the first reply";
    ASSERT_EQ(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().requests().size(), 1u);
    EXPECT_EQ(hvx_core::hex::spaced(std::get<halvex::request::OpenDecoder>(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().requests()[0]).bytes), "01 03 02 00 07 F9 86");
}

// Open in decoder takes the first reply of the frame log, else its first frame.
TEST(RecordingsPage, OpenInDecoderHandsOverTheFirstReply) {
    struct Case {
        const char* what;
        std::string log;
        std::optional<std::string> frame;
    };
    const std::vector<Case> cases{
        {"a reply after requests", "> 01 03 00 00 00 0A C5 CD\n< 01 03 02 00 07 F9 86\n< 01 03 02 00 08 B9 82\n",
         "01 03 02 00 07 F9 86"},
        {"requests only", "> 01 03 00 00 00 0A C5 CD\n> 01 03 00 00 00 0B 04 0D\n", "01 03 00 00 00 0A C5 CD"},
        {"a reply on a last line without a line feed", "no frame\r\n< 11 22 33 44", "11 22 33 44"},
        {"no frame", "started\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new page for each case, so that requests and toasts of one case do not reach the next.
        RecordingsPage t;
        write(t.folder / "x-frames.txt", c.log);
        t.settle();
        t.click("Open in decoder");
        if (c.frame) {
            ASSERT_EQ(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().requests().size(), 1u);
            EXPECT_EQ(hvx_core::hex::spaced(std::get<halvex::request::OpenDecoder>(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().requests()[0]).bytes), *c.frame);
        } else {
            // Without a frame nothing goes to the decoder, and the toast tells the user why.
            EXPECT_TRUE(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().requests().empty());
            ASSERT_TRUE(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast());
            EXPECT_EQ(mb_ui_test::PluginProbe::action_flow(*t.plugin).outbox().toast()->title, "No frame to decode");
        }
    }
}

mb_engine::DeviceProfile device(std::string map_file) {
    mb_engine::DeviceProfile d;
    d.map_file = std::move(map_file);
    return d;
}

TEST(ProjectDocuments, RegisterMapsWithCountTitleAndFirstUser) {
    mb_ui::explorer::MapsByFile maps;
    mb_core::Map good;
    good.title = "Cold room";
    good.registers.resize(3);
    maps["b.json"] = std::make_shared<const mb_core::Map>(good);
    // An entry holds either a map or the text of a parse error; this is the second kind.
    maps["a.json"] = std::string("unexpected end of input");
    maps["c.json"] = std::make_shared<const mb_core::Map>(mb_core::Map{});
    std::vector<mb_engine::ConnectionProfile> saved(3);
    saved[0].id = "first";
    // Differs from "b.json" only in the case of its letter, so the first connection is not a user
    // of that map.
    saved[0].devices.push_back(device("B.json"));
    saved[1].id = "second";
    saved[1].devices.push_back(device("b.json"));
    saved[2].id = "third";
    saved[2].devices.push_back(device("b.json"));
    const auto docs = mb_ui::explorer::map_documents(maps, saved);
    ASSERT_EQ(docs.size(), 3u);
    // The documents come in the order of the file names, not in the order the maps were added
    // above.
    EXPECT_EQ(docs[0].detail, "a.json");
    EXPECT_EQ(docs[0].title, "does not parse");
    EXPECT_EQ(docs[0].note, "");
    EXPECT_EQ(docs[1].title, "Cold room");
    // The note is the number of registers, three here.
    EXPECT_EQ(docs[1].note, "3");
    // The second and the third connection both use b.json; the first of them in the saved order is
    // named.
    EXPECT_EQ(docs[1].connection_id, "second") << "letter case counts";
    EXPECT_EQ(docs[2].title, "");
    // No connection uses c.json, so the id stays empty and the map is still listed.
    EXPECT_EQ(docs[2].connection_id, "");
    for (const auto& d : docs) EXPECT_EQ(d.subject, "Register map");
    const auto* open = std::get_if<halvex::OpenTab>(&docs[1].target);
    ASSERT_TRUE(open);
    // Parsing the key again shows that the tab opens this very map, with its file name unchanged.
    EXPECT_EQ(mb_ui::proto::parse_tab_key(open->key), (mb_ui::proto::ViewTarget{mb_ui::proto::Map{"b.json"}}));
    // The documents come from the maps alone: the files named by the connections' devices add
    // none.
    EXPECT_TRUE(mb_ui::explorer::map_documents({}, saved).empty());
}

}  // namespace
