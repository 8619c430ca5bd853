// What the history view shows of a read: the value texts, the table's point and gap rows on one
// day and across midnight, the status and value colours, the notices in the server's terms, the
// empty bodies, and the summary row's buttons setting the history step's flags.
#include "history_view_screen.hpp"

#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/history/table.hpp>
#include <opc_ui/history/view.hpp>

#include <tessel_ui/theme.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace {

using history_screen::HistoryScreen;
namespace engine = history_screen::engine;
namespace h = history_screen::h;
using history_screen::hour;
using history_screen::minute;
using history_screen::number;
using history_screen::read_of;
using history_screen::text;
using history_screen::ticks;
namespace hv = opc_ui::history;
using opc_ui::views::CalloutKind;

// The second argument is the number of decimals, and the third marks a Count read, which ignores
// it: 3 with two decimals is still "3". Infinity is printed as "NaN", and an empty text as "no
// data".
TEST(HistoryViewRows, SampleValueTexts) {
    EXPECT_EQ(hv::sample_value_text(number(0, 1234.5678), 2, false), "1,234.57");
    EXPECT_EQ(hv::sample_value_text(number(0, 3), 2, true), "3") << "a Count read is whole";
    EXPECT_EQ(hv::sample_value_text(number(0, std::numeric_limits<double>::infinity()), 2, false), "NaN");
    EXPECT_EQ(hv::sample_value_text(text(0, "auto"), 2, false), "auto");
    EXPECT_EQ(hv::sample_value_text(text(0, ""), 2, false), "no data");
}

// Builds a point that carries the number twice: as a double, which may be rounded, and exactly in
// wide. The template parameter keeps signed and unsigned values apart, which the largest UInt64
// needs.
template <typename Integer>
h::HistoryPoint integer(std::int64_t at, Integer exact) {
    h::HistoryPoint p = number(at, static_cast<double>(exact));
    p.wide = exact;
    return p;
}

// A double cannot hold these values exactly: 2^53 + 1 ends in 993 but rounds to 992, and the
// UInt64 maximum rounds up to a number ending in 616. The expected digits therefore appear only if
// the text comes from wide and not from the double.
TEST(HistoryViewRows, SixtyFourBitIntegersShowAllTheirDigitsAsInTheCsv) {
    constexpr std::int64_t past_2_to_53 = (std::int64_t{1} << 53) + 1;
    const struct {
        const char* name;
        std::vector<h::HistoryPoint> points;
        const char* value;  // of the first point, selected
    } cases[] = {
        {"UInt64 max", {integer(history_screen::oct13 + hour, std::numeric_limits<std::uint64_t>::max())},
         "Value18,446,744,073,709,551,615"},
        {"Int64 counter past 2^53",
         {integer(history_screen::oct13 + hour, past_2_to_53), integer(history_screen::oct13 + hour + 1000, past_2_to_53 + 2)},
         "Value9,007,199,254,740,993.00"},
        {"Int64 min", {integer(history_screen::oct13 + hour, std::numeric_limits<std::int64_t>::min())},
         "Value-9,223,372,036,854,775,808"},
    };
    // Each case gets its own screen, so no selection or result carries over. The single values
    // show no decimals, while the two counter values show ".00" after the exact digits.
    for (const auto& c : cases) {
        HistoryScreen s;
        s.form().set_up = true;
        s.form().result = read_of(c.points, history_screen::oct13, history_screen::oct13 + 2 * hour);
        s.form().selection = opc_ui::history::HistorySelection{opc_ui::history::HistorySelection::Kind::Point, 0};
        s.draw();
        EXPECT_TRUE(s.reads(c.value)) << c.name << "\n" << s.all_text();
    }
    EXPECT_EQ(hv::sample_value_text(integer(0, std::numeric_limits<std::uint64_t>::max()), 0, false), "18,446,744,073,709,551,615")
        << "the table's text";
    EXPECT_EQ(hv::sample_value_text(integer(0, std::int64_t{-1234}), 2, false), "-1,234.00");
    EXPECT_EQ(hv::sample_value_text(integer(0, std::uint64_t{5}), 2, true), "5") << "a Count read is whole";
}

// The label falls back in steps: the display name from the node index, then the name taken from a
// string identifier, then the whole NodeId for a numeric one. A processed read wraps whichever it
// found in its aggregate, as in "Maximum(Tank level)".
TEST(HistoryViewRows, TheSeriesIsNamedByItsDisplayNameElseItsIdentifier) {
    opc_ui::live::ConnSnapshot conn;
    h::HistoryResult r = read_of({}, history_screen::oct13, history_screen::oct13 + hour);
    EXPECT_EQ(hv::series_label(r, conn), "Level");
    auto index = std::make_shared<opc_ui::address_space::NodeIndex>();
    index->nodes[r.node].label = "Tank level";
    conn.node_index = index;
    EXPECT_EQ(hv::series_label(r, conn), "Tank level");
    r.details = engine::ProcessedDetails{ticks(history_screen::oct13), ticks(history_screen::oct13 + hour), 300'000, engine::Aggregate::Maximum};
    EXPECT_EQ(hv::series_label(r, conn), "Maximum(Tank level)");
    // This node is not in the index, so the display name set above no longer applies.
    r.node = opc_core::NodeId{3, std::uint32_t{6021}};
    EXPECT_EQ(hv::series_label(r, conn), "Maximum(ns=3;i=6021)");
}

// The top two bits of a StatusCode give its severity: 00 is Good, 01 Uncertain and 10 Bad.
// 0x00000002 is still Good but has information bits set, which earns it a colour of its own. For a
// value, a Bad status wins over the type colour: the number 1 with 0x80000000 is drawn as bad.
TEST(HistoryViewRows, ValueAndStatusColours) {
    const auto& c = tessel_ui::theme::DARK;
    EXPECT_EQ(hv::status_colour(0x00000000, c), c.text_muted);
    EXPECT_EQ(hv::status_colour(0x00000002, c), c.text_secondary) << "Interpolated";
    EXPECT_EQ(hv::status_colour(0x40000000, c), c.warn);
    EXPECT_EQ(hv::status_colour(0x809B0000, c), c.bad);
    EXPECT_EQ(hv::sample_value_colour(number(0, 1), c), c.code_number);
    EXPECT_EQ(hv::sample_value_colour(text(0, "x"), c), c.code_keyword);
    EXPECT_EQ(hv::sample_value_colour(text(0, ""), c), c.text_muted);
    EXPECT_EQ(hv::sample_value_colour(number(0, 1, 0x80000000), c), c.bad);
}

// The points lie at 13:57, 13:58, 13:59 and 14:00, each 42 ms past the minute, and then at
// 14:15:00.000. The gap is thus 14 min 59.958 s, which the row rounds to 15 min. Its bounds are
// printed newest first and without milliseconds, while point rows keep theirs.
TEST(HistoryViewRows, OneDayShowsClockTimesAndTheGapBetweenItsBounds) {
    HistoryScreen s;
    s.form().node = "ns=2;s=Storage.T301.Level";
    s.form().set_up = true;
    const std::int64_t at = history_screen::oct13 + 14 * hour;
    std::vector<h::HistoryPoint> points;
    for (int i = 0; i < 4; ++i) points.push_back(number(at - 3 * minute + i * minute + 42, 1.5 + i));
    points.push_back(number(at + 15 * minute, 7.25, 0x00000002));
    s.form().result = read_of(points, history_screen::oct13 + 13 * hour, history_screen::oct13 + 15 * hour);
    s.draw();
    EXPECT_TRUE(s.reads("SourceTimestampvaluestatus")) << s.all_text();
    EXPECT_TRUE(s.reads("14:15:00.0007.25Good,Interpolated")) << s.all_text();
    EXPECT_TRUE(s.reads("14:15:00…14:00:00nodatagap·nothingstoredfor15min")) << s.all_text();
    EXPECT_TRUE(s.reads("14:00:00.0424.50Good")) << s.all_text();
    EXPECT_TRUE(s.reads("5values")) << s.all_text();
}

// Two points one second apart, on either side of midnight, are enough to put the date in front of
// every time.
TEST(HistoryViewRows, AcrossMidnightEveryRowHasItsDateAndTheTimeColumnWidens) {
    HistoryScreen s;
    s.form().set_up = true;
    s.form().result = read_of({number(history_screen::oct13 - 1000, 1), number(history_screen::oct13, 2)}, history_screen::oct13 - hour, history_screen::oct13 + hour);
    s.draw();
    EXPECT_TRUE(s.reads("2026-10-1300:00:00.000")) << s.all_text();
    EXPECT_TRUE(s.reads("2026-10-1223:59:59.000")) << s.all_text();
    // Dates need the wider column: 210 against 196 for clock times. For a processed read the
    // column is titled "interval start".
    EXPECT_EQ(hv::table_columns(false, false)[0].width, 210);
    EXPECT_EQ(hv::table_columns(true, true)[0].width, 196);
    EXPECT_EQ(hv::table_columns(true, true)[0].title, "interval start");
}

// A read with bounds can return a value from outside the requested range. The range 09:00 to 10:00
// lies within one day, but the bound was stored at 21:00 the day before, so same_utc_day has to
// look at the points as well as at the range; otherwise 21:00 would appear without its date.
TEST(HistoryViewRows, ABoundingValueFromTheDayBeforeGivesEveryRowItsDate) {
    HistoryScreen s;
    s.form().set_up = true;
    // The last hour of a morning; the server's bound is the value stored the evening before.
    const std::int64_t start = history_screen::oct13 + 9 * hour, end = history_screen::oct13 + 10 * hour;
    s.form().result = read_of({number(history_screen::oct13 - 3 * hour, 1), number(start + 5 * minute, 2)}, start, end);
    EXPECT_FALSE(hv::same_utc_day(*s.form().result));
    s.draw();
    EXPECT_TRUE(s.reads("2026-10-1221:00:00.000")) << s.all_text();
    EXPECT_TRUE(s.reads("2026-10-1309:05:00.000")) << s.all_text();

    s.form().result = read_of({number(start, 1), number(start + 5 * minute, 2)}, start, end);
    EXPECT_TRUE(hv::same_utc_day(*s.form().result)) << "points inside the day's range keep clock times";
}

// Rows run newest first, but a selection counts points from the oldest. Row 0 is point 3 at 60 s,
// row 1 the gap between 2 s and 60 s, and row 2 is point 2. A gap is selected by its own index, so
// the only one is gap 0.
TEST(HistoryViewRows, AClickOnARowSelectsItsPointOrGap) {
    HistoryScreen s;
    s.form().set_up = true;
    s.form().result = read_of({number(history_screen::oct13, 1), number(history_screen::oct13 + 1000, 2), number(history_screen::oct13 + 2000, 3), number(history_screen::oct13 + 60'000, 4)},
                              history_screen::oct13, history_screen::oct13 + hour);
    s.draw();
    const auto& r = *s.form().result;
    ASSERT_EQ(r.lines.size(), 5u) << "four points and the gap under the newest";
    const tessel_ui::Rect chart = s.harness.rect("history-chart");
    // The table has no rectangle of its own here, so rows are located from the bottom edge of the
    // chart: the header, then 24 px a row and 12 more to the middle. Row 1 is 36 px below the
    // header. Anything laid out between chart and table, or another row height, would shift these
    // clicks.
    const auto row_centre = [&](int row) {
        return ImVec2{chart.min.x + 100, chart.max.y + tessel_ui::widgets::grid_header_height + 24.0f * row + 12};
    };
    s.click(row_centre(1));
    EXPECT_EQ(s.form().selection, (opc_ui::history::HistorySelection{opc_ui::history::HistorySelection::Kind::Gap, 0}));
    s.click(row_centre(2));
    EXPECT_EQ(s.form().selection, (opc_ui::history::HistorySelection{opc_ui::history::HistorySelection::Kind::Point, 2}));
    EXPECT_EQ(hv::selected_row(r, opc_ui::history::HistorySelection{opc_ui::history::HistorySelection::Kind::Gap, 0}), 1u);
    EXPECT_EQ(hv::selected_row(r, opc_ui::history::HistorySelection{opc_ui::history::HistorySelection::Kind::Point, 9}), std::nullopt)
        << "a selection the read does not hold marks nothing";
}

// The change is applied to a good read of one value, and the notices are the complete expected
// list, so an extra notice or another order fails the case too.
struct NoticeCase {
    const char* name;
    std::function<void(h::HistoryResult&)> change;
    std::vector<hv::ReadNotice> notices;
};

TEST(HistoryViewRows, NoticesSayWhatTheServerAnswered) {
    // A Failed status passes its own text on as the body. A Bad status with no known name is
    // titled by its hexadecimal code and has an empty body. An empty Good answer is only Info, and
    // with a cursor the continuation point notice replaces the "No values" one.
    const std::vector<NoticeCase> cases{
        {"failed", [](h::HistoryResult& r) { r.status = h::Failed{"There is no live session for this server."}; r.pages = 0; },
         {{CalloutKind::Error, "The read failed.", "There is no live session for this server."}}},
        {"no history", [](h::HistoryResult& r) { r.points.clear(); r.page_status = 0x80720000; },
         {{CalloutKind::Warning, "Bad_HistoryOperationUnsupported.",
           "The server does not support this read for this node: it may keep no history for it, or not implement processed "
           "reads or this aggregate."}}},
        {"unknown bad", [](h::HistoryResult& r) { r.page_status = 0x81FE0000; },
         {{CalloutKind::Warning, "Bad_0x81FE0000.", ""}}},
        {"empty", [](h::HistoryResult& r) { r.points.clear(); r.lines.clear(); r.shape = {}; },
         {{CalloutKind::Info, "No values in this range.",
           "The server answered Good for this node between these times. Try a wider range."}}},
        {"empty page with a continuation point",
         [](h::HistoryResult& r) {
             // The table lines and the shape describe the same points, so they are emptied
             // together and no row of the original value remains.
             r.points.clear();
             r.lines.clear();
             r.shape = {};
             // The length of this byte string is what the title reports as "(12 bytes)".
             r.cursor = engine::HistoryCursor{r.node, r.details, opc_core::ByteString(12, 0xab)};
         },
         {{CalloutKind::Info, "The server returned 0 values and a ContinuationPoint (12 bytes).",
           "Next 1,000 reads the following page; the chart and the table hold what was read so far. Release unused "
           "continuation points: a server keeps only a few per session, so reading again or closing this tab gives this "
           "one up."}}},
    };
    for (const NoticeCase& c : cases) {
        h::HistoryResult r = read_of({number(history_screen::oct13, 1)}, history_screen::oct13, history_screen::oct13 + hour);
        c.change(r);
        EXPECT_EQ(hv::read_notices(r), c.notices) << c.name;
    }
}

// Every tenth point is preceded by an extra 60 s: point 9 is at 9 s and point 10 at 70 s, which
// makes a gap of 61 s. This happens three times among 40 points. The first gap is named, by its
// start at 14:00, and the others are counted as "2 more like it". The two Bad points lie inside a
// run, so they are counted in their own notice and not as a gap.
TEST(HistoryViewRows, PagesGapsAndBadValuesEachHaveTheirNotice) {
    std::vector<h::HistoryPoint> points;
    // Points a second apart with three stretches of nothing, and two Bad values.
    for (int i = 0; i < 40; ++i) points.push_back(number(history_screen::oct13 + 14 * hour + (i + (i / 10) * 60) * 1000, i, i == 5 || i == 6 ? 0x809B0000 : 0));
    h::HistoryResult r = read_of(points, history_screen::oct13, history_screen::oct13 + 15 * hour);
    r.cursor = engine::HistoryCursor{r.node, r.details, opc_core::ByteString(12, 0xab)};
    r.pages = 2;
    const auto notices = hv::read_notices(r);
    // The notices are indexed below, so a wrong count has to end the test here. Their order is
    // fixed: the continuation point, the gaps, then the Bad values.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].title, "The server returned 40 values in 2 pages and a ContinuationPoint (12 bytes).");
    EXPECT_EQ(notices[1].title, "The gap at 14:00 is 61 s with no data at all (no Bad values were stored, the server simply "
                                "has none) (2 more like it).");
    EXPECT_EQ(notices[2], (hv::ReadNotice{CalloutKind::Warning, "2 of 40 values are Bad or empty.",
                                          "They are left out of the line and drawn as bands; the table lists them with their StatusCode."}));
}

// The buttons only set flags on the form; drawing the row neither writes a file nor reads a page.
TEST(HistoryViewRows, TheSummaryRowSetsTheExportAndNextPageFlags) {
    HistoryScreen s;
    s.form().set_up = true;
    s.form().result = read_of({number(history_screen::oct13, 1), number(history_screen::oct13 + 1000, 2)}, history_screen::oct13, history_screen::oct13 + hour);
    // The cursor makes this a read with more to fetch, which is what "Next 1,000" continues from.
    s.form().result->cursor = engine::HistoryCursor{s.form().result->node, s.form().result->details, opc_core::ByteString(4, 1)};
    s.draw();
    EXPECT_TRUE(s.reads("ReadRawModifiedDetails·NumValuesPerNode1000·ReturnBoundstrue")) << s.all_text();
    s.click(s.harness.rect("Export CSV").centre());
    EXPECT_TRUE(s.form().export_csv);
    s.click(s.harness.rect("Next 1,000").centre());
    EXPECT_TRUE(s.form().next_page);

    // The flag is lowered again because the earlier click left it true, which would hide whether
    // the click during Waiting had any effect.
    s.form().result->status = h::Waiting{};
    s.form().next_page = false;
    s.click(s.harness.rect("Next 1,000").centre());
    EXPECT_FALSE(s.form().next_page) << "no next page while one is read";
}

// A Bad page status without points must be explained in three places: the notice names the status,
// the chart says there is nothing to draw, and the table body points back to the notice instead of
// suggesting an empty range.
TEST(HistoryViewRows, AReadWithoutValuesShowsWhy) {
    HistoryScreen s;
    s.form().set_up = true;
    s.form().result = read_of({}, history_screen::oct13, history_screen::oct13 + hour);
    s.form().result->page_status = 0x80720000;
    s.draw();
    EXPECT_TRUE(s.reads("Bad_HistoryOperationUnsupported.")) << s.all_text();
    EXPECT_TRUE(s.reads("Nothingtochart")) << s.all_text();
    EXPECT_TRUE(s.reads("Theserverrefusedthisread;thenoticeabovesays")) << s.all_text();
}

}  // namespace
