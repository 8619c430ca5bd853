// The history CSV: one line per point with the fields a spreadsheet reads back safely (texts the
// server sent that start like a formula get an apostrophe, quoting where a field needs it, numbers
// and 64-bit integers exactly as they are), the UTC time field at the edges of the calendar, the
// name the Save dialog proposes and the extension the chosen file gets.
#include <opc_ui/csv/export.hpp>
#include <opc_ui/history/flow.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using opc_ui::history::csv_header;
using opc_ui::history::csv_time;
using opc_ui::history::history_csv;
using opc_ui::history::HistoryPoint;
using opc_ui::history::suggested_csv_name;

// This is 19,723 days of 86,400,000 ms, a whole midnight, so each expected line in the table below
// begins with the same time field.
constexpr std::int64_t jan_2024_ms = 1'704'067'200'000;  // 2024-01-01T00:00:00Z

// Leaves `numeric` at its default, so the value field is taken from the text and goes through the
// formula guard and the quoting.
HistoryPoint text_point(std::string text, std::uint32_t status = 0) {
    HistoryPoint p;
    p.time_ms = jan_2024_ms;
    p.text = std::move(text);
    p.status = status;
    return p;
}
HistoryPoint number_point(double value) {
    HistoryPoint p;
    p.time_ms = jan_2024_ms;
    p.numeric = true;
    p.value = value;
    return p;
}
// Fills both the double and the exact integer. Above 2^53 the double can no longer hold every
// integer: 9007199254740993 becomes 9007199254740992, so the exact digits expected in the table
// can only come from `wide`.
template <class Integer>
HistoryPoint wide_point(Integer exact) {
    HistoryPoint p = number_point(static_cast<double>(exact));
    p.wide = exact;
    return p;
}

// The name becomes part of the test's name, so it must be unique in its table and made of letters,
// digits and underscores, as GoogleTest demands. The same goes for the other case tables here.
struct LineCase {
    const char* name;
    HistoryPoint point;
    const char* line;  // after the header
};

// The guard comes before the quoting: =HYPERLINK("x",1) first gets its apostrophe, then its quotes
// are doubled and the whole field is wrapped, because it holds quotes and a comma. It applies to
// texts alone, so the text -2 becomes '-2 while the number -2.5 stays bare. A text that already
// starts with an apostrophe gets a second one, so that removing one gives back what the server
// sent. Status names are quoted by the same rule, as in "Good, Overflow".
const LineCase line_cases[] = {
    {"plain_text_bare", text_point("plain"), "2024-01-01T00:00:00.000Z,plain,0x00000000,Good\n"},
    {"empty_text", text_point(""), "2024-01-01T00:00:00.000Z,,0x00000000,Good\n"},
    {"formula_equals", text_point("=1+1"), "2024-01-01T00:00:00.000Z,'=1+1,0x00000000,Good\n"},
    {"formula_plus", text_point("+41"), "2024-01-01T00:00:00.000Z,'+41,0x00000000,Good\n"},
    {"formula_minus", text_point("-2"), "2024-01-01T00:00:00.000Z,'-2,0x00000000,Good\n"},
    {"formula_at", text_point("@SUM(A1)"), "2024-01-01T00:00:00.000Z,'@SUM(A1),0x00000000,Good\n"},
    {"a_guard_the_server_sent_is_guarded_again", text_point("'=x"), "2024-01-01T00:00:00.000Z,''=x,0x00000000,Good\n"},
    {"comma_quoted", text_point("a,b"), "2024-01-01T00:00:00.000Z,\"a,b\",0x00000000,Good\n"},
    {"quotes_doubled", text_point("say \"hi\""), "2024-01-01T00:00:00.000Z,\"say \"\"hi\"\"\",0x00000000,Good\n"},
    {"line_feed_quoted", text_point("two\nlines"), "2024-01-01T00:00:00.000Z,\"two\nlines\",0x00000000,Good\n"},
    {"carriage_return_quoted", text_point("cr\r"), "2024-01-01T00:00:00.000Z,\"cr\r\",0x00000000,Good\n"},
    {"formula_with_a_comma_guarded_inside_the_quotes",
     text_point("=HYPERLINK(\"x\",1)"), "2024-01-01T00:00:00.000Z,\"'=HYPERLINK(\"\"x\"\",1)\",0x00000000,Good\n"},
    {"number", number_point(21.5), "2024-01-01T00:00:00.000Z,21.5,0x00000000,Good\n"},
    {"whole_number_without_point", number_point(3.0), "2024-01-01T00:00:00.000Z,3,0x00000000,Good\n"},
    {"negative_number_stays_a_number", number_point(-2.5), "2024-01-01T00:00:00.000Z,-2.5,0x00000000,Good\n"},
    {"negative_zero", number_point(-0.0), "2024-01-01T00:00:00.000Z,-0,0x00000000,Good\n"},
    {"large_without_exponent", number_point(1e21),
     "2024-01-01T00:00:00.000Z,1000000000000000000000,0x00000000,Good\n"},
    {"small_without_exponent", number_point(1e-7), "2024-01-01T00:00:00.000Z,0.0000001,0x00000000,Good\n"},
    {"nan", number_point(std::numeric_limits<double>::quiet_NaN()), "2024-01-01T00:00:00.000Z,NaN,0x00000000,Good\n"},
    {"infinity", number_point(std::numeric_limits<double>::infinity()),
     "2024-01-01T00:00:00.000Z,inf,0x00000000,Good\n"},
    {"minus_infinity", number_point(-std::numeric_limits<double>::infinity()),
     "2024-01-01T00:00:00.000Z,-inf,0x00000000,Good\n"},
    {"int64_min_exactly", wide_point(std::numeric_limits<std::int64_t>::min()),
     "2024-01-01T00:00:00.000Z,-9223372036854775808,0x00000000,Good\n"},
    {"int64_max_exactly", wide_point(std::numeric_limits<std::int64_t>::max()),
     "2024-01-01T00:00:00.000Z,9223372036854775807,0x00000000,Good\n"},
    {"int64_past_two_to_the_53_exactly", wide_point(std::int64_t{9'007'199'254'740'993}),
     "2024-01-01T00:00:00.000Z,9007199254740993,0x00000000,Good\n"},
    {"uint64_max_exactly", wide_point(std::numeric_limits<std::uint64_t>::max()),
     "2024-01-01T00:00:00.000Z,18446744073709551615,0x00000000,Good\n"},
    {"bad_status_named", text_point("x", 0x80340000u), "2024-01-01T00:00:00.000Z,x,0x80340000,Bad_NodeIdUnknown\n"},
    {"info_bits_quoted", text_point("x", 0x00000480u), "2024-01-01T00:00:00.000Z,x,0x00000480,\"Good, Overflow\"\n"},
    {"unknown_code_by_severity", text_point("x", 0xBFFF0000u), "2024-01-01T00:00:00.000Z,x,0xBFFF0000,Bad_0xBFFF0000\n"},
};

class CsvLine : public testing::TestWithParam<LineCase> {};

TEST_P(CsvLine, AfterTheHeader) {
    const LineCase& c = GetParam();
    // csv_header carries its own line feed, so the expected line can follow it directly.
    EXPECT_EQ(history_csv(std::vector{c.point}), std::string(csv_header) + c.line);
}

INSTANTIATE_TEST_SUITE_P(Points, CsvLine, testing::ValuesIn(line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryCsv, HeaderAloneWithoutPointsAndPointsInTheirOwnOrder) {
    EXPECT_EQ(history_csv({}), "source_timestamp,value,status_code,status\n");
    // Both the times and the values run downwards here, so sorting by either one would swap the
    // two lines and fail the test.
    std::vector<HistoryPoint> points{number_point(2), number_point(1)};
    points[0].time_ms += 1000;  // a later point first: the file keeps the pages' order, not the time's
    EXPECT_EQ(history_csv(points),
              "source_timestamp,value,status_code,status\n"
              "2024-01-01T00:00:01.000Z,2,0x00000000,Good\n"
              "2024-01-01T00:00:00.000Z,1,0x00000000,Good\n");
}

struct TimeCase {
    const char* name;
    std::int64_t time_ms;
    const char* text;
};

// Each limit is tested from both sides: the first instant of 1601 and the last millisecond of 9999
// have a text, one millisecond further gives an empty one. The value -1 needs rounding down to the
// previous day; rounding toward zero would put it on 1970-01-01. At 10,000 ticks of 100 ns per
// millisecond, the two extreme values do not fit in 64 bits and must come out empty too.
const TimeCase time_cases[] = {
    {"unix_epoch", 0, "1970-01-01T00:00:00.000Z"},
    {"milliseconds_padded", 1'791'901'805'250, "2026-10-13T14:30:05.250Z"},
    {"just_before_1970", -1, "1969-12-31T23:59:59.999Z"},
    {"first_instant", -11'644'473'600'000, "1601-01-01T00:00:00.000Z"},
    {"before_1601_empty", -11'644'473'600'001, ""},
    {"last_millisecond_of_9999", 253'402'300'799'999, "9999-12-31T23:59:59.999Z"},
    {"year_10000_empty", 253'402'300'800'000, ""},
    {"ticks_overflow_empty", std::numeric_limits<std::int64_t>::max(), ""},
    {"most_negative_empty", std::numeric_limits<std::int64_t>::min(), ""},
};

class CsvTime : public testing::TestWithParam<TimeCase> {};

TEST_P(CsvTime, UtcOrEmpty) { EXPECT_EQ(csv_time(GetParam().time_ms), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Calendar, CsvTime, testing::ValuesIn(time_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryCsv, APointPastTheYear9999KeepsItsFourFields) {
    HistoryPoint p = number_point(1);
    p.time_ms = 253'402'300'800'000;
    // The time is empty but its comma stays, so the value, code and status remain in their
    // columns.
    EXPECT_EQ(history_csv(std::vector{p}), std::string(csv_header) + ",1,0x00000000,Good\n");
}

struct CsvNameCase {
    const char* name;
    const char* node_text;
    const char* file_name;
};

// In ns=2;s=Storage.T301.Level the leading ns= goes, then ; and = each become a dash, which gives
// 2-s-Storage.T301.Level. Dots stay, slashes turn into dashes. When nothing but separators is
// left, as with ns=/;/, the name falls back to "node". A two-byte UTF-8 character counts once, so
// two of them give two dashes. The split literal "\x9f" "e" is needed because a hex escape would
// otherwise swallow the e as another digit.
const CsvNameCase csv_name_cases[] = {
    {"string_id", "ns=2;s=Storage.T301.Level", "history-2-s-Storage.T301.Level.csv"},
    {"numeric_id_in_namespace_zero", "i=2258", "history-i-2258.csv"},
    {"empty", "", "history-node.csv"},
    {"every_leading_ns_goes", "ns=ns=2;i=5", "history-2-i-5.csv"},
    {"nsu_stays", "nsu=urn:x;s=Tank 1", "history-nsu-urn-x-s-Tank-1.csv"},
    {"each_non_ascii_character_one_dash", "ns=1;s=Gr\xc3\xb6\xc3\x9f" "e", "history-1-s-Gr--e.csv"},
    {"nothing_but_separators", "ns=/;/", "history-node.csv"},
    {"path_separators_never_reach_the_name", "s=../../etc/passwd", "history-s-..-..-etc-passwd.csv"},
};

class SuggestedName : public testing::TestWithParam<CsvNameCase> {};

TEST_P(SuggestedName, FromTheNodeText) {
    EXPECT_EQ(suggested_csv_name(GetParam().node_text), GetParam().file_name);
}

INSTANTIATE_TEST_SUITE_P(Nodes, SuggestedName, testing::ValuesIn(csv_name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvExtension, AddedOnlyWhenTheFileNameHasNone) {
    using opc_ui::csv::with_csv_extension;
    EXPECT_EQ(with_csv_extension("/home/u/report"), "/home/u/report.csv");
    EXPECT_EQ(with_csv_extension("/home/u/report.txt"), "/home/u/report.txt");
    // A leading dot belongs to the name and starts no extension, so .csv is still added. The path
    // ending in a slash below has no file name to extend and comes back unchanged.
    EXPECT_EQ(with_csv_extension("/home/u/.hidden"), "/home/u/.hidden.csv");
    EXPECT_EQ(with_csv_extension("/home/u.v/report"), "/home/u.v/report.csv") << "a dot in a folder is no extension";
    EXPECT_EQ(with_csv_extension("/home/u/"), "/home/u/");

    // The chooser asked about "report", not "report.csv": a file of that name stays.
    const hvx_test::TempDir dir;
    hvx_test::write_text(dir / "report.csv", "kept");
    // Adding the extension produces a name the user never confirmed, and that file exists, so a
    // number goes before the extension: report-2.csv. A path that already ends in .csv is returned
    // as it is, even though the file exists.
    EXPECT_EQ(with_csv_extension(dir / "report"), dir / "report-2.csv");
    EXPECT_EQ(with_csv_extension(dir / "report.csv"), dir / "report.csv") << "a name the chooser asked about";
}

}  // namespace
