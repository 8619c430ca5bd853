// The settings writer: one write 500 ms after the last of a burst of changes, one thread at a time,
// and no change lost when the writer cannot start or its write fails.
#include "frame/app.hpp"
#include "frame/settings_writer.hpp"
#include "log_capture.hpp"
#include "shell_fixture.hpp"

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace halvex_test {
namespace {

using namespace std::chrono_literals;
using halvex::frame::SettingsWriter;

// Counts writes; a write may be held until the test lets it finish.
struct FakeDisk {
    // Held by save(), release() and count(). The tests set hold and fail and read last without it,
    // so they may do that only while no save is running.
    std::mutex mutex;
    std::condition_variable cv;
    int writes = 0;
    bool hold = false;
    bool fail = false;
    Settings last;

    SettingsWriter::Save save() {
        return [this](const Settings& s, const std::filesystem::path&) -> hvx_core::Status {
            std::unique_lock lock(mutex);
            // Waiting gives the mutex up, so count() and release() can still get in while a write
            // is held. The write is counted only once it is let go.
            cv.wait(lock, [&] { return !hold; });
            ++writes;
            last = s;
            // A failed write has already been counted and has stored its settings, so writes means
            // attempts, not successes.
            if (fail) return hvx_core::fail("disk full");
            return hvx_core::ok();
        };
    }
    void release() {
        {
            // Clearing hold under the mutex keeps the change from falling between the waiting
            // thread's check and its sleep, where the notification would be missed.
            std::lock_guard lock(mutex);
            hold = false;
        }
        cv.notify_all();
    }
    int count() {
        std::lock_guard lock(mutex);
        return writes;
    }
};

// Wraps the thread in an optional because an empty one is how a Spawn reports that no thread could
// be started.
SettingsWriter::Spawn real_threads() {
    return [](std::function<void()> body) { return std::optional<std::thread>(std::thread(std::move(body))); };
}

// Polls until the writer's thread has ended (it only runs the fake save).
void settle(SettingsWriter& w, const Settings& s, const std::filesystem::path& p, SettingsWriter::Clock::time_point t) {
    // The bound of 5000 rounds, roughly five seconds or more, turns a hung writer into a failed
    // check instead of an endless test. The poll afterwards lets the writer take in the result
    // and, if a change is due, start the next write.
    for (int i = 0; i < 5000 && w.running(); ++i) std::this_thread::sleep_for(1ms);
    w.poll(s, p, t);
}

// A writer on the fake disk, a path and a start time.
struct WriterTest : ::testing::Test {
    FakeDisk disk;
    const std::filesystem::path path = "/settings.json";
    Settings s;
    // A made-up time. The writer's clock moves only through the times passed to changed() and
    // poll(), so the delays need no real waiting.
    const SettingsWriter::Clock::time_point t0 = SettingsWriter::Clock::time_point(10s);
};

// Every change restarts the wait: the last one at 400 ms makes the write due at 900. The poll at
// 500 therefore returns the 400 ms still to go, and the one at 900 starts the write and has
// nothing more to wait for.
TEST_F(WriterTest, ABurstOfChangesIsWrittenOnce500msAfterTheLast) {
    SettingsWriter w(real_threads(), disk.save());
    w.changed(t0);
    w.changed(t0 + 200ms);
    w.changed(t0 + 400ms);
    EXPECT_EQ(w.poll(s, path, t0 + 500ms), SettingsWriter::Clock::duration(400ms));  // asks for the frame then
    EXPECT_EQ(disk.count(), 0);
    EXPECT_EQ(w.poll(s, path, t0 + 900ms), std::nullopt);
    settle(w, s, path, t0 + 950ms);
    EXPECT_EQ(disk.count(), 1);
    w.finish(s, path);
    EXPECT_EQ(disk.count(), 1);  // nothing pending at exit
}

// Two writes must not overlap, or the older settings could land last. The second change is due at
// 1100 ms, but the first write is still held, so poll asks to be called again in 20 ms. The first
// settle sees that write end and starts the second; the second settle waits for that one.
TEST_F(WriterTest, AChangeDuringARunningWriteIsWrittenByASecondThreadAfterIt) {
    disk.hold = true;
    SettingsWriter w(real_threads(), disk.save());
    w.changed(t0);
    w.poll(s, path, t0 + 500ms);
    ASSERT_TRUE(w.running());
    s.side_width = 420;
    w.changed(t0 + 600ms);
    EXPECT_EQ(w.poll(s, path, t0 + 1100ms), SettingsWriter::Clock::duration(20ms));  // waits for the first
    disk.release();
    settle(w, s, path, t0 + 1120ms);
    settle(w, s, path, t0 + 1140ms);
    EXPECT_EQ(disk.count(), 2);
    EXPECT_EQ(disk.last.side_width, 420);
}

TEST_F(WriterTest, AWriterThatCannotStartKeepsTheChangeForExit) {
    LogCapture log;
    // The body is dropped without being run, so the one write counted below must come from
    // finish() itself, without a thread.
    SettingsWriter w([](std::function<void()>) { return std::optional<std::thread>(); }, disk.save());
    w.changed(t0);
    w.poll(s, path, t0 + 600ms);
    EXPECT_TRUE(w.unsaved());
    EXPECT_FALSE(log.matching("could not be started").empty());
    w.finish(s, path);
    EXPECT_EQ(disk.count(), 1);
}

// The failure leaves the change pending. The final count of 2 is the failed attempt plus the one
// made by finish().
TEST_F(WriterTest, AFailedWriteIsLoggedAndTriedAgainAtExit) {
    LogCapture log;
    disk.fail = true;
    SettingsWriter w(real_threads(), disk.save());
    w.changed(t0);
    w.poll(s, path, t0 + 500ms);
    settle(w, s, path, t0 + 520ms);
    EXPECT_TRUE(w.unsaved());
    EXPECT_FALSE(log.matching("disk full").empty());
    disk.fail = false;
    w.finish(s, path);
    EXPECT_EQ(disk.count(), 2);
    EXPECT_FALSE(w.unsaved());
}

TEST_F(WriterTest, WithoutAPathNothingIsEverWritten) {
    SettingsWriter w(real_threads(), disk.save());
    w.changed(t0);
    // Ten seconds after the change the write is long due, yet poll neither starts it nor asks for
    // another frame.
    EXPECT_EQ(w.poll(s, std::nullopt, SettingsWriter::Clock::time_point(20s)), std::nullopt);
    w.finish(s, std::nullopt);
    EXPECT_EQ(disk.count(), 0);
}

// A missing file and a readable one both give a path to write to. One that exists but cannot be
// read gives none, so its content is not overwritten with defaults.
TEST(SettingsFile, OneThatCannotBeReadIsNeverReplacedAndTheLogSaysWhy) {
    hvx_test::TempDir dir;
    EXPECT_EQ(frame::writable_settings_path(dir / "settings.json"), dir / "settings.json") << "no file yet";
    hvx_test::write_text(dir / "readable.json", "{}");
    EXPECT_EQ(frame::writable_settings_path(dir / "readable.json"), dir / "readable.json");

    // A folder where the file should be cannot be read by anyone, root included.
    std::filesystem::create_directories(dir / "taken.json" / "inside");
    LogCapture log;
    EXPECT_EQ(frame::writable_settings_path(dir / "taken.json"), std::nullopt);
    EXPECT_EQ(log.matching("not saved in this run").size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "taken.json" / "inside"));
}

TEST(SettingsWriter, TheShellWritesTheRealFileOnceAfterASideBurstAndClosingSoonAfterWritesAtExit) {
    hvx_test::TempDir dir;
    ShellFixture shell;
    frame::App& app = *shell.app;
    AppProbe::settings_path(app) = dir / "settings.json";
    int spawned = 0;
    // Counts the threads started but still uses the real thread and the real save, so the file on
    // disk can be checked too.
    AppProbe::settings_writer(app).set_io(
        [&](std::function<void()> body) {
            ++spawned;
            return halvex::frame::spawn_settings_thread(std::move(body));
        },
        [](const Settings& s, const std::filesystem::path& p) { return s.save(p); });
    shell.frame();  // the first frame stores the window size: one change
    // Each round counts as a change and restarts the wait. The last one is followed by 499 ms
    // without a write, and one more millisecond completes the 500.
    for (int i = 0; i < 3; ++i) {
        app.queue(frame::act::ShowSide{true, halvex::SideSection::Browse});
        shell.advance(100ms);
        shell.frame();
    }
    EXPECT_EQ(spawned, 0);
    shell.advance(499ms);
    shell.frame();
    EXPECT_EQ(spawned, 0);
    shell.advance(1ms);
    shell.frame();
    EXPECT_EQ(spawned, 1);

    app.queue(frame::act::ToggleTheme{});
    shell.advance(10ms);
    shell.frame();
    shell.advance(100ms);
    // Only 100 ms have passed since the theme change, so its write is still pending. on_exit() has
    // to do it without a new thread, which is why spawned stays at 1 while the file already has
    // the new theme.
    app.on_exit();
    EXPECT_EQ(spawned, 1);
    const auto read = halvex::parse_settings(hvx_test::read_text(dir / "settings.json"));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->dark);
    EXPECT_EQ(read->side, "browse");
}

}  // namespace
}  // namespace halvex_test

namespace halvex_test {
namespace {

// dirty_since() is the time of the latest change, so it shows whether a call counted as one. Sizes
// are rounded to whole numbers first: 1200.4 by 799.6 is kept as 1200 by 800.
TEST(WindowSize, MaximisingKeepsTheNormalSizeAndOnlyChangesMarkTheSettings) {
    ShellFixture shell;
    frame::App& app = *shell.app;
    frame::keep_window_size(app.edit_settings(), {1200.4f, 799.6f, false, 1});
    EXPECT_EQ(app.settings().window, (std::array<float, 2>{1200, 800}));
    ASSERT_TRUE(AppProbe::settings_writer(app).dirty_since());

    shell.advance(1s);
    // Only the flag is taken from a maximised window. Storing 1600 by 1000 would lose the size to
    // go back to.
    frame::keep_window_size(app.edit_settings(), {1600, 1000, true, 1});
    EXPECT_TRUE(app.settings().maximized);
    EXPECT_EQ(app.settings().window, (std::array<float, 2>{1200, 800}));
    EXPECT_EQ(AppProbe::settings_writer(app).dirty_since(), shell.mono);

    frame::keep_window_size(app.edit_settings(), {1200, 800, false, 1});
    EXPECT_FALSE(app.settings().maximized);
    shell.advance(1s);
    // The same values as a second ago. Marking them as a change would push the pending write back
    // on every frame, so it would never come due.
    frame::keep_window_size(app.edit_settings(), {1200, 800, false, 1});  // no change: no new write time
    EXPECT_EQ(AppProbe::settings_writer(app).dirty_since(), shell.mono - 1s);
}

TEST(FileDialogJob, AJobThreadThatDiesIsReportedOnTheNextFrame) {
    ShellFixture shell;
    frame::App& app = *shell.app;
    {
        // The receiver moves into the job, while the sender is destroyed at the end of the block.
        // That closes the channel without a result, just as a thread that dies would.
        auto [sender, receiver] = hvx_core::channel<frame::JobResult>();
        AppProbe::file_dialog(app).start(frame::JobKind::OpenProject, std::move(receiver));
    }  // the sender is gone without an answer
    shell.frame();
    EXPECT_FALSE(app.file_dialog_busy());  // so a new job may start
    ASSERT_TRUE(app.notice());
    EXPECT_EQ(app.notice()->title, "No file dialog");
    EXPECT_EQ(app.notice()->body, "The file dialog failed");
}

}  // namespace
}  // namespace halvex_test
