// An opened recording's page in the headless harness, read from a recording the recorder wrote:
// its header figures, the chart of the whole run, the trace list behind the Trace tab, the folder
// copy it queues, how its header narrows, and the notices of recordings that ended badly.
#include "recorded_file.hpp"
#include "recording_header.hpp"
#include "screen_lines.hpp"

#include <opc_ui/recordings/page.hpp>

#include <hvx_core/duration_size_text.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using opc_ui::recordings::RecordingTab;
using opc_ui_test::RecordedFile;
using opc_ui_test::screen_reads;
using opc_ui_test::screen_text;
using opc_ui_test::squeezed;
using tessel_ui::Rect;
using tessel_ui::Ui;

using opc_ui_test::recording_tab_y;

// Draws the page of a recording that was really written to a temporary folder, without the plug-in
// around it. PageRun writes the file, opens it into loaded and feeds that state to the page frame
// after frame, so a click changes loaded or adds to actions, and the tests read both back along
// with the text on screen. A test that changes the files must call reopen() and then draw() before
// it looks.
struct PageRun {
    // Members are built in this order: the folder must exist before the recording is written, and
    // the recording before it is opened.
    hvx_test::TempDir dir;
    RecordedFile file;
    opc_ui::recordings::Loaded loaded;
    tessel_ui::testing::Harness harness;
    std::vector<opc_ui::action::UiAction> actions;
    float width = 1280;

    explicit PageRun(int seconds = 10, bool traffic = true)
        : file(RecordedFile::write(dir.path(), "plant-run", seconds, traffic)), loaded(file.open()) {}

    // Replaces the whole state, so the chosen tab and series go back to those of a fresh opening.
    void reopen() { loaded = file.open(); }
    std::function<void(Ui&)> body() {
        return [this](Ui& ui) {
            // The width is read when the frame is drawn, so a test can set it after construction.
            ui.child(Rect{{0, 0}, {width, 800}}, [&](Ui& page) {
                opc_ui::recordings::page(page, "plant-run", loaded, actions);
            });
        };
    }
    void draw() {
        harness.frame(body());
        harness.frame(body());  // the chart settles its series on the first frame
    }
    std::string header() const { return squeezed(harness.text_in(Rect{{0, 0}, {width, 38}})); }
    float trace_tab_x(bool compact) { return opc_ui_test::recording_trace_tab_x(harness, compact); }
};

// Taken from the loaded view because the size depends on the bytes the recorder wrote, which a
// fixed text would have to follow.
std::string bytes_text(const PageRun& run) { return hvx_core::format_bytes(run.loaded.view->summary.bytes); }

TEST(RecordingPage, HeaderFiguresAndTheChartOfTheWholeRun) {
    PageRun run;
    ASSERT_TRUE(run.loaded.view);
    run.draw();
    // Ten seconds at two values per second.
    EXPECT_EQ(run.loaded.view->value_rows, 20u);
    // The strip is read from left to right: tab labels, summary, then the button. squeezed() takes
    // out the spaces on both sides of the comparison.
    EXPECT_EQ(run.header(),
              squeezed("ChartTrace" "Line 3 PLC · 10 s · 20 values · 4 messages · " + bytes_text(run) + " · read-only" +
                       "Copy folder path"));
    EXPECT_TRUE(screen_reads(run.harness, squeezed("the whole recording · 10 s · by ServerTimestamp")))
        << screen_text(run.harness);
    EXPECT_TRUE(screen_reads(run.harness, "Uptofourseries,eachonevaluepersecond")) << screen_text(run.harness);
    // The level has a unit of its own, so it is charted alone; its last value is the tenth sample.
    ASSERT_TRUE(run.loaded.chart.chosen);
    EXPECT_EQ(run.loaded.chart.chosen->size(), 1u);
    EXPECT_TRUE(screen_reads(run.harness, "4.75")) << screen_text(run.harness);
    EXPECT_FALSE(screen_reads(run.harness, "missing")) << "a clean recording shows no notice";
}

TEST(RecordingPage, TabsSwitchTheBodyAndEveryCopyClickQueuesOneCopy) {
    PageRun run;
    run.draw();
    const float trace_x = run.trace_tab_x(false);
    run.harness.click({trace_x, recording_tab_y}, run.body());
    EXPECT_EQ(run.loaded.tab, RecordingTab::Trace);
    // The click has only changed loaded.tab; new frames are drawn so the screen shows the other
    // body.
    run.draw();
    EXPECT_TRUE(screen_reads(run.harness, "4messages4kept")) << screen_text(run.harness);
    EXPECT_TRUE(screen_reads(run.harness, "ReadRequest")) << screen_text(run.harness);
    EXPECT_FALSE(screen_reads(run.harness, "thewholerecording"));
    run.harness.click({20, recording_tab_y}, run.body());
    EXPECT_EQ(run.loaded.tab, RecordingTab::Chart);

    const Rect copy = run.harness.rect("Copy folder path");
    run.harness.click(copy.centre(), run.body());
    run.harness.click(copy.centre(), run.body());
    const std::string folder = run.file.folder.string();
    // Nothing clears actions between frames, so exactly two also shows that switching tabs queued
    // nothing.
    ASSERT_EQ(run.actions.size(), 2u);
    for (const auto& a : run.actions) {
        const auto* c = std::get_if<opc_ui::action::CopyText>(&a);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->label, "Folder path");
        EXPECT_EQ(c->text, folder);
    }
}

TEST(RecordingPage, ANarrowHeaderDropsTheSummaryThenTheLabels) {
    struct Case {
        float width;
        // At 260 the summary and the button's label are gone but the tabs keep their words; at 150
        // the tabs lose theirs too.
        bool summary, button_label, tab_labels;
    } cases[] = {{1280, true, true, true}, {260, false, false, true}, {150, false, false, false}};
    for (const Case& c : cases) {
        PageRun run;
        run.width = c.width;
        run.draw();
        const std::string header = run.header();
        EXPECT_EQ(header.find("read-only") != std::string::npos, c.summary) << c.width << ": " << header;
        EXPECT_EQ(header.find("Copyfolderpath") != std::string::npos, c.button_label) << c.width << ": " << header;
        EXPECT_EQ(header.find("ChartTrace") != std::string::npos, c.tab_labels) << c.width << ": " << header;
        ASSERT_TRUE(run.harness.item("Copy folder path")) << "the button stays, as an icon, at " << c.width;
        // The button keeps 8 units free on the right: at width 150 it must end at 142 or before.
        EXPECT_LE(run.harness.rect("Copy folder path").max.x, c.width - 8);
        // The tabs still switch in every form.
        run.harness.click({run.trace_tab_x(!c.tab_labels), recording_tab_y}, run.body());
        EXPECT_EQ(run.loaded.tab, RecordingTab::Trace) << c.width;
    }
}

TEST(RecordingPage, RecordingsThatEndedBadlyShowWhy) {
    PageRun run;
    auto m = run.file.manifest();
    m.state = opc_engine::RecordingState::Recording;
    // With no end time the chart's span comes from the points: ten samples, one per second, cover
    // 9 s and not 10.
    m.ended_ms.reset();
    m.dropped_chunks = 3;
    run.file.rewrite(m);
    // Removing the trace gives the header its 0 messages and the page its one file problem.
    std::filesystem::remove(run.file.folder / "trace.pcapng");
    run.reopen();
    run.draw();
    EXPECT_TRUE(screen_reads(run.harness, squeezed("Line 3 PLC · not saved · 20 values · 0 messages"))) << run.header();
    const std::vector<std::string> lines = opc_ui_test::screen_lines(run.harness);
    const auto at = [&](std::string_view text) {
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.find(text) != std::string::npos; });
        // A text that is not found gives lines.size(). The three comparisons below therefore check
        // the order and, as the last index must be under that size, that each notice is there.
        return found - lines.begin();
    };
    const auto missing = at("0valuesand3chunksaremissing.");
    const auto unsaved = at("Thisrecordingwasnotsaved.");
    const auto problems = at("1problemreadingthefiles.trace.pcapngismissing");
    EXPECT_LT(missing, unsaved) << screen_text(run.harness);
    EXPECT_LT(unsaved, problems) << screen_text(run.harness);
    EXPECT_LT(problems, static_cast<long>(lines.size())) << screen_text(run.harness);
    // The chart is still under the notices: a recording that was never closed spans its points.
    EXPECT_TRUE(screen_reads(run.harness, squeezed("the whole recording · 9 s · by ServerTimestamp"))) << screen_text(run.harness);

    // The same manifest is changed again, now to a run that failed 4 s in and dropped nothing. The
    // trace file is still gone.
    m.state = opc_engine::RecordingState::Failed;
    m.error = "No space left on device";
    m.ended_ms = opc_ui_test::recorded_start_ms + 4'000;
    m.dropped_chunks = 0;
    run.file.rewrite(m);
    run.reopen();
    run.draw();
    EXPECT_TRUE(screen_reads(run.harness, "Thediskrefusedawrite.Nospaceleftondevice" "Therecordingendswhereitfailed."))
        << screen_text(run.harness);
    // The full stop matters: with trace.pcapng still gone, the bare word could match the notice
    // about the files.
    EXPECT_FALSE(screen_reads(run.harness, "missing."));
    EXPECT_FALSE(screen_reads(run.harness, "notsaved"));
}

TEST(RecordingPage, AnEmptyRecordingHasNothingToChart) {
    // No seconds and no traffic: a recording that was written and closed but holds neither values
    // nor messages.
    PageRun run(0, false);
    run.draw();
    EXPECT_TRUE(screen_reads(run.harness, squeezed("Line 3 PLC · 1 s · 0 values · 0 messages"))) << run.header();
    EXPECT_TRUE(screen_reads(run.harness, "Nothingtochart")) << screen_text(run.harness);
    EXPECT_FALSE(screen_reads(run.harness, squeezed("the whole recording"))) << "no chart, so no caption either";
}

}  // namespace
