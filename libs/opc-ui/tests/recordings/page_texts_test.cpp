// The texts of an opened recording's page: the summary's run time, the notices about dropped data,
// unsaved or failed recordings and reading problems, the chart's caption and note, and how the
// header narrows.
#include <opc_ui/recordings/page.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using opc_engine::RecordingState;
using opc_ui::views::CalloutKind;
using opc_ui::recordings::chart_texts;
using opc_ui::recordings::ChartTexts;
using opc_ui::recordings::header_mode;
using opc_ui::recordings::HeaderMode;
using opc_ui::recordings::page_notices;
using opc_ui::recordings::PageNotice;
using opc_ui::recordings::run_time_text;
using opc_ui::recordings::summary_text;

// The baseline the tests start from: a completed recording with no drops, no error and no
// problems, which gives no notices, as the "clean" case below checks. A test changes only the
// fields it is about, so a new default that raises a notice would show up in nearly all the notice
// cases.
opc_ui::recordings::RecordingView clean_view() {
    opc_ui::recordings::RecordingView view;
    auto& m = view.summary.manifest;
    m.server_name = "Line 3 PLC";
    m.started_ms = 1'700'000'000'000;
    // 125,000 ms is 2 min 5 s. The summary shows it as "2 min", without the 5 seconds.
    m.ended_ms = m.started_ms + 125'000;
    m.state = RecordingState::Complete;
    // 1,536 / 1,024 = 1.5, so the expected "1.5 KB" holds only while a KB is counted as 1,024
    // bytes.
    view.summary.bytes = 1'536;
    view.value_rows = 12'345;
    return view;
}

TEST(RecordingPageTexts, SummaryAndRunTime) {
    auto view = clean_view();
    EXPECT_EQ(summary_text(view), "Line 3 PLC \u00b7 2 min \u00b7 12,345 values \u00b7 0 messages \u00b7 1.5 KB \u00b7 read-only");
    // The end is given as an offset from the start, and no offset means the recording has no end
    // time. An end before the start, here -5,000 ms, reads as "0 s" and not as a negative time.
    struct Case {
        std::optional<std::int64_t> ended_after_ms;
        std::string text;
    } cases[] = {{std::nullopt, "not saved"}, {-5'000, "0 s"}, {0, "0 s"}, {42'400, "42 s"}};
    for (const auto& c : cases) {
        auto& m = view.summary.manifest;
        // The integer is wrapped in an optional because the conditional operator finds no common
        // type for a bare integer and nullopt.
        m.ended_ms = c.ended_after_ms ? std::optional(m.started_ms + *c.ended_after_ms) : std::nullopt;
        EXPECT_EQ(run_time_text(m), c.text) << c.text;
    }
    // The times of a file from elsewhere, as far apart as numbers go.
    auto& m = view.summary.manifest;
    // The real distance is 2^64 - 1 ms, which a signed 64-bit number cannot hold, and a plain
    // subtraction would overflow. The expected text is the largest such number instead:
    // 9,223,372,036,854,775,807 ms is 2,562,047,788,015 hours and 775,807 ms, or 12.9 minutes, cut
    // to 12.
    m.started_ms = std::numeric_limits<std::int64_t>::min();
    m.ended_ms = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(run_time_text(m), "2562047788015 h 12 min");
}

TEST(RecordingPageTexts, NoticesInPageOrder) {
    const std::string dropped_detail =
        "The writer could not keep up and its queue was full, so the engine dropped what did not fit.";
    const std::string unsaved_detail = "The app ended while it was recording. It opens with what reached the disk.";
    // The cases fill these fields by position, so a new field belongs at the end or every row
    // shifts. The title's number comes from `problems` and the detail from `kept`, and the two may
    // differ in size.
    struct Case {
        const char* what;
        std::uint64_t dropped_values = 0, dropped_chunks = 0;
        RecordingState state = RecordingState::Complete;
        std::optional<std::string> error;
        std::uint64_t problems = 0;
        std::vector<std::string> kept;
        std::vector<PageNotice> notices;
    };
    // Either count above zero brings the dropped-data notice, which then prints both, hence "0
    // values and 3 chunks". A failure's own text is put before the fixed sentence with a space
    // between them, so without a text the detail starts with that space. With 7 problems and 2
    // kept texts the title says 7 and the detail joins the two. The last case fixes the order:
    // dropped data, failure, reading problems.
    const Case cases[] = {
        {"clean", 0, 0, RecordingState::Complete, std::nullopt, 0, {}, {}},
        {"chunks only", 0, 3, RecordingState::Complete, std::nullopt, 0, {},
         {{CalloutKind::Warning, "0 values and 3 chunks are missing.", dropped_detail}}},
        {"grouped counts", 1'234, 5, RecordingState::Complete, std::nullopt, 0, {},
         {{CalloutKind::Warning, "1,234 values and 5 chunks are missing.", dropped_detail}}},
        {"not saved", 0, 0, RecordingState::Recording, std::nullopt, 0, {},
         {{CalloutKind::Warning, "This recording was not saved.", unsaved_detail}}},
        {"failed without text", 0, 0, RecordingState::Failed, std::nullopt, 0, {},
         {{CalloutKind::Error, "The disk refused a write.", " The recording ends where it failed."}}},
        {"failed with text", 0, 0, RecordingState::Failed, "No space left on device", 0, {},
         {{CalloutKind::Error, "The disk refused a write.", "No space left on device The recording ends where it failed."}}},
        {"one problem", 0, 0, RecordingState::Complete, std::nullopt, 1, {"trace.pcapng is missing"},
         {{CalloutKind::Warning, "1 problem reading the files.", "trace.pcapng is missing"}}},
        {"more problems than kept", 0, 0, RecordingState::Complete, std::nullopt, 7, {"line 4: bad time", "line 9: bad status"},
         {{CalloutKind::Warning, "7 problems reading the files.", "line 4: bad time \u00b7 line 9: bad status"}}},
        {"all three", 2, 0, RecordingState::Failed, "EIO", 2, {"a", "b"},
         {{CalloutKind::Warning, "2 values and 0 chunks are missing.", dropped_detail},
          {CalloutKind::Error, "The disk refused a write.", "EIO The recording ends where it failed."},
          {CalloutKind::Warning, "2 problems reading the files.", "a \u00b7 b"}}},
    };
    for (const Case& c : cases) {
        auto view = clean_view();
        auto& m = view.summary.manifest;
        m.dropped_values = c.dropped_values;
        m.dropped_chunks = c.dropped_chunks;
        m.state = c.state;
        m.error = c.error;
        view.warning_count = c.problems;
        view.warnings = c.kept;
        const auto got = page_notices(view);
        // An assertion that ends the test, because the loop below indexes the expected notices by
        // the size of what came back.
        ASSERT_EQ(got.size(), c.notices.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.notices[i].kind) << c.what << " " << i;
            EXPECT_EQ(got[i].title, c.notices[i].title) << c.what << " " << i;
            EXPECT_EQ(got[i].detail, c.notices[i].detail) << c.what << " " << i;
        }
    }
}

TEST(RecordingPageTexts, ChartCaptionCoversTheRunOrItsBuckets) {
    // The grid is a step in ms and a number of buckets, and covers step × (buckets - 1): {1000,
    // 31} is 30 s. The caption takes the longer of that and the run. In the last case 514 × 7 s is
    // 3,598 s, just under an hour, and reads "60 min", so these minutes are not simply cut off.
    struct Case {
        std::optional<std::int64_t> run_ms;
        opc_ui::recordings::TimeGrid grid;
        std::string caption_time;
        std::string step;
    } cases[] = {
        {125'000, {1000, 11}, "2 min", "second"},        // the run is longer than its points
        {5'000, {1000, 31}, "30 s", "second"},           // the points reach past the run's end
        {std::nullopt, {5000, 13}, "1 min", "5 s"},       // never closed: the buckets alone
        {-9'000, {2000, 2}, "2 s", "2 s"},               // a clock that went back counts as nothing
        {0, {7000, 515}, "60 min", "7 s"},
    };
    for (const Case& c : cases) {
        opc_engine::Manifest m;
        m.started_ms = 1'000'000;
        // Without a run time the end stays unset, as in a recording that was never closed.
        if (c.run_ms) m.ended_ms = m.started_ms + *c.run_ms;
        const ChartTexts texts = chart_texts(m, c.grid);
        EXPECT_EQ(texts.caption, "the whole recording \u00b7 " + c.caption_time + " \u00b7 by ServerTimestamp") << c.step;
        EXPECT_EQ(texts.note, "Up to four series, each one value per " + c.step);
    }
}

TEST(RecordingPageTexts, HeaderNarrowsSummaryFirstThenTabs) {
    // Tabs 150 wide (152 with the strip's slack), the labelled button 120.
    struct Case {
        // The limits belong to the wider mode: 292 still gives Full and 291.5 does not, and 200
        // still gives IconButton while 199.5 is Compact. No width at all is a valid input too.
        float available;
        HeaderMode mode;
    } cases[] = {{292, HeaderMode::Full}, {291.5f, HeaderMode::IconButton}, {200, HeaderMode::IconButton},
                 {199.5f, HeaderMode::Compact}, {0, HeaderMode::Compact}};
    // The tabs go in as their bare 150. The 2 px of slack are added by header_mode, so a caller
    // must not add them as well.
    for (const Case& c : cases) EXPECT_EQ(header_mode(c.available, 150, 120), c.mode) << c.available;
}

}  // namespace
