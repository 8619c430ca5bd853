// The settings saver as the frames of the headless harness drive it: the harness's clock moves the
// frames on and its scheduler tells when the saver asked to run again; writer threads are held
// until the test runs them, so nothing waits on a real clock.
#include <opc_ui/settings/saver.hpp>

#include <hvx_test/held_threads.hpp>
#include <hvx_test/support.hpp>

#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace std::chrono_literals;
namespace settings = opc_ui::settings;
namespace widget_inspector = tessel_ui::widgets::inspector;
using opc_ui::settings::Settings;
using Clock = settings::Saver::Clock;

// Each test builds its own saver, which must not outlive the fixture's threads and harness. `path`
// is initialised from `dir` and has to stay below it.
struct SaverTest : ::testing::Test {
    hvx_test::TempDir dir;
    // The "opcua" folder is not there at the start, so the saver has to create it with the first
    // write.
    std::filesystem::path path = dir / "opcua" / "settings.json";
    hvx_test::HeldThreads threads;
    tessel_ui::testing::Harness harness;

    settings::Saver saver_at(std::optional<std::filesystem::path> where, Settings s = {}) {
        return settings::Saver(std::move(s), std::move(where), threads.spawn());
    }
    // One frame after `seconds`; the panel shows `width` first when given, as a drag leaves it (the
    // saver's first frame then puts the saved width back).
    void frame(settings::Saver& saver, double seconds, std::optional<float> width = std::nullopt) {
        // The clock moves before the frame is drawn, and the saver checks last, so it sees the
        // width set in the same frame at the new time.
        harness.advance(seconds);
        harness.frame_raw([&](tessel_ui::Context& c) {
            if (width) widget_inspector::width(c, *width);
            saver.check(c);
        });
    }
    // Time from the harness's now until the next frame asked for, or nothing when no frame was
    // asked for.
    std::optional<Clock::duration> asked_again() { return harness.scheduler().sleep_budget(harness.now()); }
    Settings on_disk() { return settings::read(path); }
};

TEST_F(SaverTest, ADragOfTwoSecondsIsWrittenOnceHalfASecondAfterItStops) {
    auto saver = saver_at(path);
    // Uses up the saver's first frame, which puts the saved width back and would otherwise
    // overwrite the first width of the drag.
    frame(saver, 0);
    // 120 frames of 1/60 s make two seconds, with the width going from 381 to 500. Each change
    // starts the half second anew, so no write falls due on the way.
    for (int i = 1; i <= 120; ++i) {
        frame(saver, 1.0 / 60, 380.0f + float(i));
        ASSERT_TRUE(threads.bodies.empty()) << "no write while the edge moves, frame " << i;
    }
    const Clock::time_point stopped = harness.now();
    EXPECT_EQ(saver.settings().inspector_width, 500.0f);
    frame(saver, 0.25);
    EXPECT_EQ(asked_again(), Clock::duration(250ms)) << "the frame is asked for when the write is due";
    EXPECT_TRUE(threads.bodies.empty());
    frame(saver, 0.25);
    EXPECT_EQ(harness.now(), stopped + 500ms);
    // The write has been handed to a thread whose body is still held, which is why the file does
    // not exist until run_next.
    ASSERT_EQ(threads.bodies.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the window's thread wrote nothing itself";
    threads.run_next();
    EXPECT_EQ(on_disk().inspector_width, 500.0f);
    frame(saver, 1.0);
    EXPECT_TRUE(threads.bodies.empty()) << "one write for the whole drag";
}

TEST_F(SaverTest, AChangeDuringAWriteIsWrittenAfterItEndsRetryingEvery20ms) {
    auto saver = saver_at(path);
    frame(saver, 0);
    frame(saver, 0, 420.0f);
    // Half a second after the change the first write starts with a copy of the settings and stays
    // held, standing for a slow disk.
    frame(saver, 0.5);
    ASSERT_EQ(threads.bodies.size(), 1u);
    saver.note_recent_watch({"/w/plant.uawatch.yaml"}, harness.now());
    // The second change is now due as well, but two writes must not overlap, so the saver asks for
    // another look in 20 ms. The 25 ms frame below is past that.
    frame(saver, 0.5);
    EXPECT_EQ(asked_again(), Clock::duration(20ms)) << "the first write still runs";
    EXPECT_EQ(threads.bodies.size(), 1u);
    threads.run_next();
    EXPECT_EQ(on_disk().recent_watch, std::vector<std::string>{}) << "the first write's copy";
    frame(saver, 0.025);
    ASSERT_EQ(threads.bodies.size(), 1u) << "the second write starts once the first has ended";
    threads.run_next();
    // The second write carries the whole settings, the width from the first change included, not
    // just what changed since.
    const Settings written = on_disk();
    EXPECT_EQ(written.inspector_width, 420.0f);
    EXPECT_EQ(written.recent_watch, std::vector<std::string>{"/w/plant.uawatch.yaml"});
}

TEST_F(SaverTest, QuittingSoonAfterAChangeWritesOnceOnTheCallingThread) {
    auto saver = saver_at(path);
    frame(saver, 0);
    frame(saver, 0, 450.0f);
    frame(saver, 0.1);
    // Only 0.1 s has passed since the change, so no write was due yet; finish writes at once
    // without waiting for the delay and without a thread.
    saver.finish();
    EXPECT_TRUE(threads.bodies.empty());
    EXPECT_EQ(on_disk().inspector_width, 450.0f);
    const auto written = std::filesystem::last_write_time(path);
    saver.finish();
    EXPECT_EQ(std::filesystem::last_write_time(path), written) << "nothing pending any more";
}

TEST_F(SaverTest, TheSavedWidthIsRestoredWithoutCountingAsAChange) {
    Settings saved;
    saved.inspector_width = 420.0f;
    auto saver = saver_at(path, saved);
    frame(saver, 0);
    EXPECT_EQ(widget_inspector::stored_width(harness.ctx()), 420.0f);
    frame(saver, 0.0);
    // Had the restore counted as a change, its write would have been due after 0.5 s and a body
    // would be waiting here.
    frame(saver, 1.0);
    EXPECT_FALSE(saver.writer().dirty_since());
    EXPECT_TRUE(threads.bodies.empty());
    saver.finish();
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing changed, nothing written";
}

TEST_F(SaverTest, ASavedWidthThePanelRefusesIsSavedAsThePanelKeepsIt) {
    Settings saved;
    saved.inspector_width = 1000.0f;
    auto saver = saver_at(path, saved);
    frame(saver, 0);
    // The width read back from the panel differs from the saved 1000, so the settings take the
    // panel's limit. Unlike a plain restore this counts as a change and is written half a second
    // later.
    EXPECT_EQ(saver.settings().inspector_width, widget_inspector::max_width);
    frame(saver, 0.5);
    threads.run_next();
    EXPECT_EQ(on_disk().inspector_width, widget_inspector::max_width);
}

TEST_F(SaverTest, WithoutAConfigurationFolderTheSettingsWorkAndNothingIsWritten) {
    auto saver = saver_at(std::nullopt);
    frame(saver, 0);
    frame(saver, 0, 450.0f);
    frame(saver, 0.1);
    EXPECT_EQ(saver.settings().inspector_width, 450.0f);
    EXPECT_EQ(asked_again(), std::nullopt) << "no repaint for settings";
    // Well past the half second, so a write that was merely delayed would show up here; finish
    // then has a change in memory but no path to write it to.
    frame(saver, 1.0);
    saver.finish();
    EXPECT_TRUE(threads.bodies.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(SaverTest, AWriterThatCannotStartLeavesTheChangeForTheExit) {
    // Starting a thread now fails. The write due at 0.5 s does not happen, and the change has to
    // stay pending so that finish can write it on the calling thread.
    threads.refuse = true;
    auto saver = saver_at(path);
    frame(saver, 0);
    frame(saver, 0, 450.0f);
    frame(saver, 0.5);
    EXPECT_FALSE(std::filesystem::exists(path));
    saver.finish();
    EXPECT_EQ(on_disk().inspector_width, 450.0f);
}

}  // namespace
