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
        {"'=1", "\"''=1\""},
        {"''", "\"'''\""},
        {"'a", "\"'a\""},
    };
    for (const auto& c : cases) {
        std::string line;
        hvx_core::append_quoted_text_field(line, c.text);
        EXPECT_EQ(line, c.written) << c.text;
    }
}

// Every hostile cell is guarded where it stands or quoted, and a reader of our own files gets the
// text back exactly, whatever it started with.
TEST(CsvField, GuardedTextFieldsReadBackAsWritten) {
    const struct {
        std::string_view text;
        std::string_view written;
    } cases[] = {
        {"plant/line-1/temp", "plant/line-1/temp"},
        {"", ""},
        {"=1+2", "'=1+2"},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"'=1", "''=1"},
        {"''", "'''"},
        {"'", "'"},
        {"'a", "'a"},
        {"a,b", "\"a,b\""},
    };
    for (const auto& c : cases) {
        std::string line = "x,";
        hvx_core::append_text_field(line, c.text);
        EXPECT_EQ(line, "x," + std::string(c.written)) << c.text;
        // The CSV quoting undone, as a reader does, then the guard.
        std::string unquoted(c.written);
        if (unquoted.size() >= 2 && unquoted.front() == '"') {
            unquoted = unquoted.substr(1, unquoted.size() - 2);
            for (std::size_t at = unquoted.find("\"\""); at != std::string::npos; at = unquoted.find("\"\"", at + 1)) unquoted.erase(at, 1);
        }
        EXPECT_EQ(hvx_core::unguard_text_field(unquoted), c.text) << c.written;
    }
}

// A value cell keeps plain numbers as they are; any other text is guarded like a text field.
TEST(CsvField, ValueFieldsKeepPlainNumbers) {
    const struct {
        std::string_view text;
        std::string_view written;
    } cases[] = {
        {"-12", "-12"}, {"+3.5e2", "+3.5e2"}, {"-.5", "-.5"}, {"1.", "1."}, {"20.5", "20.5"},
        {"-", "'-"}, {"-e5", "'-e5"}, {"-1e", "'-1e"}, {"-2+3", "'-2+3"}, {"-12 °C", "'-12 °C"},
        {"=1", "'=1"}, {"@x", "'@x"}, {"-1,5", "\"'-1,5\""}, {"ON", "ON"},
    };
    for (const auto& c : cases) {
        std::string line;
        hvx_core::append_value_field(line, c.text);
        EXPECT_EQ(line, c.written) << c.text;
        if (line.front() != '"') {
            EXPECT_EQ(hvx_core::unguard_text_field(line), c.text) << c.written;
        }
    }
}

}  // namespace
