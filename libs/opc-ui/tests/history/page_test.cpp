// A page of history values as the page shows it: what each kind of value becomes as a point (a
// number, a text, skipped without a time), the table's newest-first order with its gap lines, the
// decimals that fit the range, and two pages added one after the other.
#include <opc_ui/history/flow.hpp>

#include <opc_core/codec/text/datetime.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using opc_ui::history::Done;
using opc_ui::history::GapLine;
using opc_ui::history::HistoryBand;
using opc_ui::history::HistoryLine;
using opc_ui::history::HistoryPoint;
using opc_ui::history::HistoryResult;
using opc_ui::history::HistoryShape;
using opc_ui::history::HistoryStatus;
using opc_ui::history::PointRun;
using opc_ui::history::RowLine;
using opc_ui::history::apply_page;
using opc_ui::history::point_of;
using opc_ui::history::shape_decimals;
using opc_ui::history::shape_interval;
using opc_ui::history::table_lines;
using opc_core::DataValue;
using opc_core::Value;
using opc_core::Variant;
namespace engine = opc_engine::engine;

// Checks the pure steps that turn a server's page into what the history page shows, with no
// engine, session or clock. Values go through point_of, the points give a shape, and the shape
// gives the table lines and the decimals; apply_page runs that whole path and is tested last with
// pages built by hand. Tables of cases cover the single-value rules, while the tests of lines and
// pages use short series whose gaps can be worked out in the head.
constexpr std::int64_t ticks_per_ms = 10'000;
// 2024-01-01T00:00:00Z as DateTime ticks and as Unix milliseconds.
constexpr std::int64_t page_jan_2024_ms = 1'704'067'200'000;
// The epoch shift is added in milliseconds first and the sum is then scaled to ticks of 100 ns;
// scaling only one of the two would mix units.
constexpr std::int64_t jan_2024 = (page_jan_2024_ms + opc_core::codec::text::unix_epoch_ms) * ticks_per_ms;

// The source time has no default, so each caller states whether there is one. A status left out
// stays absent here, and the cases expect it to become 0 in the point.
DataValue at(std::optional<Value> value, std::optional<std::int64_t> source, std::optional<std::int64_t> server = {},
             std::optional<std::uint32_t> status = {}) {
    DataValue v;
    v.value = std::move(value);
    v.source_timestamp = source;
    v.server_timestamp = server;
    v.status = status;
    return v;
}

HistoryPoint point(std::int64_t time_ms, bool numeric, double value, std::string text, std::uint32_t status = 0) {
    HistoryPoint p;
    p.time_ms = time_ms;
    p.numeric = numeric;
    p.value = value;
    p.text = std::move(text);
    p.status = status;
    return p;
}

struct PointCase {
    const char* name;
    DataValue value;
    std::optional<HistoryPoint> expected;
};

// Adds the exact integer to an expected point. Signed and unsigned 64-bit values are separate
// alternatives, so a uint64 stored as an int64 would compare unequal.
HistoryPoint wide(HistoryPoint p, std::variant<std::monostate, std::int64_t, std::uint64_t> exact) {
    p.wide = exact;
    return p;
}

// The source time wins over the server time, and a value with neither gives no point. A value that
// is absent or null still gives one, with empty text, because its time is known. One tick before
// 1970 must become -1 ms: plain integer division would give 0 and move the value to the wrong side
// of the epoch. The largest int64, 9223372036854775807, has no exact double and rounds to 2^63,
// which is why the integer is expected beside it.
const PointCase point_cases[] = {
    {"double_at_its_source_time", at(Value{Variant{21.5}}, jan_2024 + 2'500 * ticks_per_ms, jan_2024),
     point(page_jan_2024_ms + 2'500, true, 21.5, "")},
    {"server_time_without_a_source_time", at(Value{Variant{std::int16_t{-3}}}, std::nullopt, jan_2024),
     point(page_jan_2024_ms, true, -3, "")},
    {"no_time_at_all_is_skipped", at(Value{Variant{1.0}}, std::nullopt), std::nullopt},
    {"a_tick_below_the_millisecond_rounds_down_before_1970",
     at(Value{Variant{1.0}}, opc_core::codec::text::unix_epoch_ticks - 1), point(-1, true, 1, "")},
    {"status_kept", at(Value{Variant{1.0}}, jan_2024, {}, 0x808D0000u), point(page_jan_2024_ms, true, 1, "", 0x808D0000u)},
    {"absent_value", at(std::nullopt, jan_2024), point(page_jan_2024_ms, false, 0, "")},
    {"null_value", at(Value{}, jan_2024), point(page_jan_2024_ms, false, 0, "")},
    {"boolean_is_text", at(Value{Variant{true}}, jan_2024), point(page_jan_2024_ms, false, 0, "true")},
    {"string", at(Value{Variant{opc_core::NullableString{"=cmd"}}}, jan_2024), point(page_jan_2024_ms, false, 0, "=cmd")},
    {"null_string", at(Value{Variant{opc_core::NullableString{}}}, jan_2024), point(page_jan_2024_ms, false, 0, "String")},
    {"other_type_by_its_name", at(Value{Variant{opc_core::StatusCode{0}}}, jan_2024),
     point(page_jan_2024_ms, false, 0, "StatusCode")},
    {"array_by_its_debug_text",
     at(Value{opc_core::VariantArray{opc_core::BuiltinType::Int32, std::vector<Variant>{Variant{std::int32_t{1}}}, {}}},
        jan_2024),
     point(page_jan_2024_ms, false, 0,
           opc_core::debug_text(Value{opc_core::VariantArray{opc_core::BuiltinType::Int32,
                                                              std::vector<Variant>{Variant{std::int32_t{1}}}, {}}}))},
    {"int64_kept_exactly_beside_its_double",
     at(Value{Variant{std::numeric_limits<std::int64_t>::max()}}, jan_2024),
     wide(point(page_jan_2024_ms, true, 9.223372036854775807e18, ""), std::numeric_limits<std::int64_t>::max())},
    {"uint64_kept_exactly_beside_its_double",
     at(Value{Variant{std::numeric_limits<std::uint64_t>::max()}}, jan_2024),
     wide(point(page_jan_2024_ms, true, 1.8446744073709551615e19, ""), std::numeric_limits<std::uint64_t>::max())},
};

class PointOf : public testing::TestWithParam<PointCase> {};

TEST_P(PointOf, NumberTextOrSkipped) {
    const PointCase& c = GetParam();
    // Compares the whole optional point, so a wrong status, a stray text or a lost exact integer
    // fails as well as a wrong number.
    EXPECT_EQ(point_of(c.value), c.expected);
}

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, PointOf, testing::ValuesIn(point_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DecimalsCase {
    const char* name;
    bool plottable;
    double min, max;
    std::uint8_t decimals;
};

// Wider ranges need fewer decimals: 0.5 gives 3, 5 gives 2 and 150 gives 0, while 0.001 is held at
// 4. With no range to go by, a whole value gets 0 and a fractional one 2. From -1e308 to 1e308 the
// difference is 2e308, above the largest double, so it becomes infinity and has to be caught
// before any logarithm or cast.
const DecimalsCase decimals_cases[] = {
    {"nothing_drawn", false, 0, 0, 2},
    {"one_whole_value", true, 10, 10, 0},
    {"one_fractional_value", true, 10.5, 10.5, 2},
    {"half_a_unit_apart", true, 10, 10.5, 3},
    {"range_150", true, 0, 150, 0},
    {"range_5", true, 0, 5, 2},
    {"range_a_thousandth_is_held_at_4", true, 1, 1.001, 4},
    {"range_beyond_the_doubles_counts_as_flat", true, -1e308, 1e308, 0},
};

class Decimals : public testing::TestWithParam<DecimalsCase> {};

TEST_P(Decimals, FitTheRange) {
    const DecimalsCase& c = GetParam();
    // Just these three fields are set; the result may not depend on the runs or bands of the
    // shape.
    HistoryShape shape;
    shape.plottable = c.plottable;
    shape.min = c.min;
    shape.max = c.max;
    EXPECT_EQ(shape_decimals(shape), c.decimals);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Decimals, testing::ValuesIn(decimals_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each point's value equals its second, so an index, a time and a value can be checked against
// each other.
std::vector<HistoryPoint> numbers_at(std::initializer_list<std::int64_t> seconds) {
    std::vector<HistoryPoint> out;
    for (const std::int64_t s : seconds) out.push_back(point(s * 1000, true, double(s), ""));
    return out;
}

TEST(TableLines, NewestFirstWithAGapLineUnderEachPointThatEndsAGap) {
    // Spacings 1, 1, 10, 0, 1 s: the threshold is 3 s, so 2 s to 12 s is a gap, ended by two points.
    const std::vector<HistoryPoint> points = numbers_at({0, 1, 2, 12, 12, 13});
    // history_shape has no using line above; it is found through the namespace of its argument's
    // HistoryPoint.
    const HistoryShape shape = history_shape(points, std::nullopt);
    ASSERT_EQ(shape.bands, (std::vector<HistoryBand>{{2000, 12000, false}}));
    // Points 3 and 4 both lie at 12 s and both end the gap, so GapLine{0} comes twice, under each
    // of them. The 0 is the index of the band in the shape, not of a point.
    const std::vector<HistoryLine> expected{RowLine{5}, RowLine{4}, GapLine{0}, RowLine{3}, GapLine{0},
                                            RowLine{2}, RowLine{1},  RowLine{0}};
    EXPECT_EQ(table_lines(points, shape), expected);
}

TEST(TableLines, BadBandsMakeNoLines) {
    std::vector<HistoryPoint> points = numbers_at({0, 1, 2, 3});
    // The top two bits of an OPC UA status are its severity, and 10 means bad.
    points[1].status = 0x80000000u;
    const HistoryShape shape = history_shape(points, std::nullopt);
    // Makes sure there is a band to leave out; without one the expected lines would prove nothing.
    ASSERT_EQ(shape.bands.size(), 1u);
    EXPECT_EQ(table_lines(points, shape), (std::vector<HistoryLine>{RowLine{3}, RowLine{2}, RowLine{1}, RowLine{0}}));
}

// The one-byte continuation point is a mark that tells which page a cursor came from.
engine::HistoryCursor cursor(std::uint8_t mark) {
    return engine::HistoryCursor{opc_core::NodeId{1, std::string("Level")}, engine::RawDetails{},
                                 opc_core::ByteString{mark}};
}

TEST(ApplyPage, SecondPageFollowsTheFirstAndTheShapeSpansBoth) {
    HistoryResult result;
    result.details = engine::RawDetails{};
    engine::shared::HistoryPage first;
    // 10,000,000 ticks are one second, so the first page covers 0 s to 3 s and the second 14 s and
    // 15 s.
    for (int s = 0; s < 4; ++s) first.values.push_back(at(Value{Variant{double(s)}}, jan_2024 + s * 10'000'000));
    first.cursor = cursor(1);
    apply_page(result, first);
    EXPECT_EQ(result.pages, 1u);
    EXPECT_EQ(result.cursor->continuation_point, opc_core::ByteString{1});
    EXPECT_EQ(result.status, HistoryStatus{Done{}});

    engine::shared::HistoryPage second;
    for (int s = 14; s < 16; ++s) second.values.push_back(at(Value{Variant{double(s)}}, jan_2024 + s * 10'000'000));
    second.status = 0x00A00000u;  // the page's own status is kept, whatever it is
    apply_page(result, second);
    EXPECT_EQ(result.pages, 2u);
    EXPECT_EQ(result.page_status, 0x00A00000u);
    EXPECT_FALSE(result.cursor) << "the last page has none";
    ASSERT_EQ(result.points.size(), 6u);
    EXPECT_EQ(result.points[4].value, 14);
    // A run is a half-open range of point indexes: {0, 4} holds points 0 to 3. The split shows up
    // only if the shape is computed over all six points, not page by page.
    EXPECT_EQ(result.shape.runs, (std::vector<PointRun>{{0, 4}, {4, 6}})) << "3 s to 14 s is a gap across the pages";
    EXPECT_EQ(result.lines.front(), HistoryLine{RowLine{5}});
    EXPECT_EQ(result.decimals, 1) << "a range of 15";
}

TEST(ApplyPage, APageWithoutTimesAddsNoPointsButCountsAndMovesTheCursor) {
    HistoryResult result;
    result.details = engine::ProcessedDetails{};
    // A cursor from an earlier page is put in first, so the check below sees it replaced and not
    // merely set.
    result.cursor = cursor(1);
    engine::shared::HistoryPage page;
    page.values = {at(Value{Variant{1.0}}, std::nullopt), at(Value{Variant{2.0}}, std::nullopt)};
    page.cursor = cursor(2);
    apply_page(result, page);
    EXPECT_TRUE(result.points.empty());
    EXPECT_EQ(result.pages, 1u);
    EXPECT_EQ(result.cursor->continuation_point, opc_core::ByteString{2});
    EXPECT_EQ(result.status, HistoryStatus{Done{}});
    // With no points there is nothing to plot, which gives the same 2 as the "nothing_drawn" case.
    EXPECT_EQ(result.decimals, 2);
}

TEST(ShapeInterval, AggregateIntervalInWholeMillisecondsRawNone) {
    EXPECT_EQ(shape_interval(engine::RawDetails{}), std::nullopt);
    // Converting a NaN or a double beyond the int64 range is undefined in C++, so 0 and the
    // largest int64 here pin explicit handling. Note that 0 still means an aggregate read, while
    // nullopt means a raw one.
    const auto processed = [](double ms) { return shape_interval(engine::ProcessedDetails{{}, {}, ms, {}}); };
    EXPECT_EQ(processed(1500.9), 1500) << "toward zero";
    EXPECT_EQ(processed(-0.5), 0);
    EXPECT_EQ(processed(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(processed(1e300), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
