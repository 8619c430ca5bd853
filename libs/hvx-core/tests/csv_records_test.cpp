// Reading CSV records back: quoting, line numbers of records that span lines, and a text cut off
// inside a record, inside quotes or inside a character.
#include <hvx_core/csv_records.hpp>

#include <gtest/gtest.h>

namespace {

using hvx_core::read_csv_records;
using Fields = std::vector<std::string>;

TEST(CsvRecords, FieldsAndLines) {
    const auto read = read_csv_records("a,b\r\n\"x\ny\",\"say \"\"hi\"\"\"\n,\nlast,one\n");
    ASSERT_EQ(read.records.size(), 4u);
    EXPECT_EQ(read.records[0].fields, (Fields{"a", "b"}));
    EXPECT_EQ(read.records[1].fields, (Fields{"x\ny", "say \"hi\""}));
    EXPECT_EQ(read.records[2].fields, (Fields{"", ""}));
    EXPECT_EQ(read.records[3].fields, (Fields{"last", "one"}));
    EXPECT_EQ(read.records[1].line, 2u);
    EXPECT_EQ(read.records[2].line, 4u) << "a line break inside quotes counts";
    EXPECT_FALSE(read.last_unterminated);
    EXPECT_FALSE(read.ends_in_quotes);
    EXPECT_TRUE(read_csv_records("").records.empty());
}

TEST(CsvRecords, CutOffTexts) {
    struct Case {
        std::string_view text;
        std::size_t records;
        bool in_quotes;
        std::size_t cut_line;
    };
    const Case cases[] = {
        {"a,b\nc,d", 2, false, 2},
        {"a,b\n\"c\nd", 1, true, 2},
        {"a,b\nc,\xC3", 2, false, 2},  // cut inside "é"
    };
    for (const auto& c : cases) {
        const auto read = read_csv_records(c.text);
        EXPECT_EQ(read.records.size(), c.records) << c.text;
        EXPECT_TRUE(read.last_unterminated) << c.text;
        EXPECT_EQ(read.ends_in_quotes, c.in_quotes) << c.text;
        EXPECT_EQ(read.cut_line, c.cut_line) << c.text;
    }
    EXPECT_EQ(read_csv_records("x,\xC3").records.back().fields.back(), "\uFFFD");
}

}  // namespace
