#include <hvx_core/csv_field.hpp>

#include <gtest/gtest.h>

namespace {

TEST(CsvField, QuotesOnlyWhatWouldBreakTheLine) {
    const struct {
        std::string_view field;
        std::string_view written;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"  spaced ", "  spaced "},
        {"°C", "°C"},
        {"Temp, inlet", "\"Temp, inlet\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\nend", "\"line\nend\""},
        {"a\rb", "\"a\rb\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hvx_core::csv_field(c.field), c.written) << c.field;
        std::string line = "x,";
        hvx_core::append_csv_field(line, c.field);
        EXPECT_EQ(line, "x," + std::string(c.written)) << "appends after what the line holds";
    }
}

TEST(CsvField, OutsideTextIsQuotedAndNeverAFormula) {
    const struct {
        std::string_view text;
        std::string_view written;
    } cases[] = {
        {"plant/line-1/temp", "\"plant/line-1/temp\""},
        {"", "\"\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "\"'+1\""},
        {"-2", "\"'-2\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"a=b", "\"a=b\""},
        {"two\nlines", "\"two\nlines\""},
    };
    for (const auto& c : cases) {
        std::string line;
        hvx_core::append_quoted_text_field(line, c.text);
        EXPECT_EQ(line, c.written) << c.text;
    }
}

}  // namespace
