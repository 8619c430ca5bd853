// A recording tab through the real plug-in's show_tab: the recording the recorder wrote in the
// recordings folder is read on its own thread while the tab shows the loading state, then its page
// is drawn, and what the page queues is applied in the frame of the click.
#include "plugin_run.hpp"
#include "recorded_file.hpp"
#include "recording_header.hpp"
#include "screen_lines.hpp"

#include <opc_ui/proto/tab_key.hpp>

#include <tessel_ui/icons.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using opc_ui_test::screen_reads;
using opc_ui_test::screen_text;
using opc_ui_test::squeezed;

struct RecordingTabRun {
    opc_ui_test::PluginRun run;
    opc_ui_test::RecordedFile file;
    halvex::TabKey tab = opc_ui::proto::tab_key(opc_ui::state::ViewKey{opc_ui::state::ViewKey::Recording{"plant-run"}});

    RecordingTabRun() {
        run.env["OPC_UI_RECORDINGS_DIR"] = (run.dir / "recs").string();
        file = opc_ui_test::RecordedFile::write(run.dir / "recs", "plant-run");
        run.build(run.options());
    }
    ~RecordingTabRun() { run.plugin->shutdown(); }
    std::function<void(tessel_ui::Ui&)> body() {
        return [this](tessel_ui::Ui& ui) {
            run.plugin->tick(run.host.ctx, ui.ctx());
            run.plugin->show_tab(run.host.ctx, tab, ui);
        };
    }
    // Frames until the page reads `text`; the reader, not the engine, wakes the window when it
    // ends, so each round gives it 5 ms.
    bool draws_until(std::string_view text) {
        return opc_ui_test::frames_until(*run.plugin, [this] { run.harness.frame(body()); },
                                         [&] { return screen_reads(run.harness, text); }, std::chrono::milliseconds(5));
    }
    std::vector<halvex::request::ShowToast> toasts() const {
        std::vector<halvex::request::ShowToast> out;
        for (const auto& r : run.host.requests)
            if (const auto* t = std::get_if<halvex::request::ShowToast>(&r)) out.push_back(*t);
        return out;
    }
};

TEST(RecordingPageRoad, LoadingFirstThenThePageWhoseCopyIsAppliedInTheSameFrame) {
    RecordingTabRun t;
    t.run.harness.frame(t.body());
    EXPECT_TRUE(screen_reads(t.run.harness, "plant-run")) << screen_text(t.run.harness);
    EXPECT_TRUE(screen_reads(t.run.harness, "Readingthevaluesandthetracefromdisk.")) << screen_text(t.run.harness);

    ASSERT_TRUE(t.draws_until(squeezed("Line 3 PLC · 10 s · 20 values · 4 messages"))) << screen_text(t.run.harness);
    t.run.host.requests.clear();
    const tessel_ui::Rect copy = t.run.harness.rect("Copy folder path");
    for (std::size_t clicks = 1; clicks <= 2; ++clicks) {
        t.run.harness.click(copy.centre(), t.body());
        const auto shown = t.toasts();
        ASSERT_EQ(shown.size(), clicks) << "one toast per click, before show_tab returned";
        EXPECT_EQ(shown.back().title, "Folder path copied");
        EXPECT_EQ(shown.back().body, t.file.folder.string());
        EXPECT_EQ(shown.back().icon, tessel_ui::icons::copy);
    }
}

TEST(RecordingPageRoad, TheChosenTabLastsWhileTheRecordingStaysLoaded) {
    RecordingTabRun t;
    ASSERT_TRUE(t.draws_until("thewholerecording"));
    t.run.harness.click({opc_ui_test::recording_trace_tab_x(t.run.harness, false), opc_ui_test::recording_tab_y}, t.body());
    ASSERT_TRUE(t.draws_until("4messages4kept")) << screen_text(t.run.harness);
    // Another tab of the application for a while, then back: the recording was not read again.
    const halvex::TabKey recording = t.tab;
    t.tab = opc_ui::proto::tab_key(opc_ui::state::ViewKey{opc_ui::state::ViewKey::Certificates{}});
    for (int i = 0; i < 3; ++i) t.run.harness.frame(t.body());
    EXPECT_FALSE(screen_reads(t.run.harness, "4messages4kept"));
    t.tab = recording;
    t.run.harness.frame(t.body());
    EXPECT_TRUE(screen_reads(t.run.harness, "4messages4kept")) << screen_text(t.run.harness);
    EXPECT_FALSE(screen_reads(t.run.harness, "Readingthevalues"));
}

// A plug-in whose recordings folder was refused has no folder to read a tab's recording from: the
// name fails at once rather than being read from the working folder.
TEST(RecordingPageRoad, WithoutARecordingsFolderNoNameIsRead) {
    opc_ui::recordings::RecordingLoads loads;
    opc_ui::recordings::load(loads, "plant-run");
    const auto* failed = std::get_if<opc_ui::recordings::Failed>(&loads.loads.at("plant-run"));
    ASSERT_TRUE(failed) << "no reader started";
    EXPECT_EQ(failed->text, opc_ui::recordings::not_a_recording_text);
}

}  // namespace
