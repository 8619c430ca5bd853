// The history inspector: what it says of a point's historian bits and of a Bad point, the request
// rows of a raw and a processed read exactly as sent, and the panel drawn in the harness for no
// selection, a gap and a Bad point, with the result's page and the continuation point.
#include "history_view_screen.hpp"

#include <opc_ui/history/view.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace {

using history_screen::HistoryScreen;
namespace engine = history_screen::engine;
namespace h = history_screen::h;
using history_screen::hour;
using history_screen::number;
using history_screen::read_of;
using history_screen::ticks;
namespace hv = opc_ui::history;
using hv::ExplainedPiece;
using Kind = opc_ui::history::HistorySelection::Kind;

// Builds a processed read of one hour that holds a single Good point. The interval goes into the
// details unchecked, so callers can pass NaN or a negative number to reach the edge cases of the
// explanation.
h::HistoryResult processed_read(double interval_ms) {
    return read_of({number(history_screen::oct13, 1)}, history_screen::oct13, history_screen::oct13 + hour,
                   engine::ProcessedDetails{ticks(history_screen::oct13), ticks(history_screen::oct13 + hour), interval_ms, engine::Aggregate::Average});
}

// Joins the text of the pieces and drops their flags, so a comparison through it checks the
// wording and punctuation but not which pieces are flagged.
std::string joined(const std::vector<ExplainedPiece>& pieces) {
    std::string out;
    for (const auto& p : pieces) out += p.text;
    return out;
}

// The low two bits say how the value came about and bit 2 (0x4) adds Partial, so 0x5 is 1 + 4,
// Calculated and Partial, and 0x6 is 2 + 4, Interpolated and Partial.
TEST(HistoryViewInspector, HistorianBitsExplainThemselves) {
    const h::HistoryResult five_min = processed_read(300'000);
    const h::HistoryResult raw = read_of({number(history_screen::oct13, 1)}, history_screen::oct13, history_screen::oct13 + hour);
    // Compared piece by piece because the flag matters here: only the term itself carries true,
    // while its gloss and the closing full stop carry false.
    EXPECT_EQ(hv::historian_explanation(0x00000001, five_min),
              (std::vector<ExplainedPiece>{{"Calculated", true}, {" (an aggregate)", false}, {".", false}}));
    // The length in the sentence comes from the read's own details: 300,000 ms is written as 5
    // min.
    EXPECT_EQ(joined(hv::historian_explanation(0x00000005, five_min)),
              "Calculated (an aggregate), Partial (the interval has a gap, so it covers less than 5 min).");
    // A raw read has no processing interval to name, so Partial falls back to wording about the
    // value's whole period.
    EXPECT_EQ(joined(hv::historian_explanation(0x00000006, raw)),
              "Interpolated (computed between two stored values), Partial (the value covers less than its whole period).");
    EXPECT_TRUE(hv::historian_explanation(0x00000003, raw).empty()) << "bits 0-1 = 3 are reserved";
    EXPECT_TRUE(hv::historian_explanation(0x00000000, raw).empty());
    // An interval that is no usable length, NaN here and -5 below, must still give a finished
    // sentence, and both read as 0 ms.
    EXPECT_EQ(joined(hv::historian_explanation(0x00000004, processed_read(std::numeric_limits<double>::quiet_NaN()))),
              "Partial (the interval has a gap, so it covers less than 0 ms).");
    EXPECT_EQ(joined(hv::historian_explanation(0x00000004, processed_read(-5))),
              "Partial (the interval has a gap, so it covers less than 0 ms).");
}

TEST(HistoryViewInspector, TheRequestRowsAreTheRequestAsSent) {
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // The end lies 500 ms past 10:00:00, yet the EndTime row shows whole seconds, with the
    // fraction cut and not rounded up.
    h::HistoryResult raw = read_of({}, history_screen::oct13 + 9 * hour, history_screen::oct13 + 10 * hour + 500);
    // std::get throws if the details hold another alternative, so this relies on read_of giving
    // raw details when none are passed. A limit of zero still gets its row, as "0".
    std::get<engine::RawDetails>(raw.details).max_values = 0;
    EXPECT_EQ(hv::sent_request_rows(raw), (Rows{{"Details", "ReadRawModifiedDetails"},
                                                {"StartTime", "2026-10-13 09:00:00"},
                                                {"EndTime", "2026-10-13 10:00:00"},
                                                {"IsReadModified", "false"},
                                                {"NumValuesPerNode", "0"},
                                                {"ReturnBounds", "true"},
                                                {"TimestampsToReturn", "Source"}}));
    // The request row keeps the interval in milliseconds, 900000 ms, where the explanation of the
    // bits would turn it into a readable length.
    EXPECT_EQ(hv::sent_request_rows(processed_read(900'000)), (Rows{{"Details", "ReadProcessedDetails"},
                                                                    {"StartTime", "2026-10-13 00:00:00"},
                                                                    {"EndTime", "2026-10-13 01:00:00"},
                                                                    {"ProcessingInterval", "900000 ms"},
                                                                    {"AggregateType", "Average (i=2342)"},
                                                                    {"Configuration", "UseServerCapabilitiesDefaults"},
                                                                    {"TimestampsToReturn", "Source"}}));
}

// One screen is drawn three times while its form changes in between, so each step builds on the
// state the earlier ones left. The expected strings are written without spaces between words.
TEST(HistoryViewInspector, ThePanelShowsTheSelectionTheRequestAndTheResult) {
    HistoryScreen s;
    s.form().set_up = true;
    // The points lie 0, 1, 2, 3 and 60 s after 14:00, the third one Bad. The usual spacing is
    // about a second, so the 57 s step at the end becomes a gap, while the Bad point makes a band
    // of its own.
    s.form().result = read_of({number(history_screen::oct13 + 14 * hour, 1), number(history_screen::oct13 + 14 * hour + 1000, 2),
                               number(history_screen::oct13 + 14 * hour + 2000, 0, 0x809B0000), number(history_screen::oct13 + 14 * hour + 3000, 4),
                               number(history_screen::oct13 + 14 * hour + 60'000, 5)},
                              history_screen::oct13 + 13 * hour, history_screen::oct13 + 15 * hour);
    s.form().result->elapsed_ms = 84;
    s.draw();
    EXPECT_TRUE(s.reads("Valuenothingreadyet")) << s.all_text();
    EXPECT_TRUE(s.reads("ResultGood84ms")) << s.all_text();
    EXPECT_TRUE(s.reads("TimesinUTC,theserver'sclock")) << s.all_text();

    // For a point, the selection's index counts into the result's points, so 2 is the Bad one.
    s.form().selection = opc_ui::history::HistorySelection{Kind::Point, 2};
    s.form().result->pages = 3;
    // The page count and cursor are set by hand, so no server has to answer. The panel reports the
    // length of the continuation point, here six bytes, and not its content.
    s.form().result->cursor = engine::HistoryCursor{s.form().result->node, s.form().result->details, opc_core::ByteString(6, 1)};
    s.draw();
    EXPECT_TRUE(s.reads("StatusCodeBad_NoData0x809B0000")) << s.all_text();
    EXPECT_TRUE(s.reads("Bad_NoData:")) << s.all_text();
    EXPECT_TRUE(s.reads("ResultGood84ms·page3")) << s.all_text();
    EXPECT_TRUE(s.reads("ContinuationPoint6bytes")) << s.all_text();

    // The bands mix stretches of Bad values with gaps, so the gap is looked up by its flag instead
    // of assuming a position. The check that follows must stop the test if none is found, since
    // the end iterator would give an index past the last band.
    const auto gap = std::ranges::find(s.form().result->shape.bands, false, &h::HistoryBand::bad);
    ASSERT_NE(gap, s.form().result->shape.bands.end());
    s.form().selection = opc_ui::history::HistorySelection{Kind::Gap, static_cast<std::size_t>(gap - s.form().result->shape.bands.begin())};
    s.draw();
    // The gap runs from the last point before it, at 14:00:03, to the next at 14:01:00, which
    // makes 57 s.
    EXPECT_TRUE(s.reads("From2026-10-1314:00:03.000")) << s.all_text();
    EXPECT_TRUE(s.reads("Length57s")) << s.all_text();
    EXPECT_TRUE(s.reads("Theserverstorednothingforthisstretch")) << s.all_text();
}

}  // namespace
