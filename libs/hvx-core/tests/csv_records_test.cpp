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

// A text fed in pieces reads as the whole text does, wherever the pieces are cut: inside a
// character, between doubled quotes, between a carriage return and its line feed.
TEST(CsvRecords, PiecesReadLikeTheWholeText) {
    const std::string_view texts[] = {
        "a,\"say \"\"hi\"\"\"\r\n\"x\ny\",\u00e9t\u00e9\n,\n\xC3,b\nlast,\u20ac",
        "h\n\"open\n,quote",
        "one,two\n",
    };
    for (const std::string_view text : texts) {
        const auto whole = read_csv_records(text);
        for (std::size_t size = 1; size <= text.size(); ++size) {
            hvx_core::CsvRecordReader reader;
            std::vector<hvx_core::CsvRecord> records;
            for (std::size_t at = 0; at < text.size(); at += size) {
                reader.feed(text.substr(at, size));
                for (auto& r : reader.records()) records.push_back(std::move(r));
            }
            auto end = reader.finish();
            for (auto& r : end.records) records.push_back(std::move(r));
            ASSERT_EQ(records.size(), whole.records.size()) << "pieces of " << size << " of " << text;
            for (std::size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(records[i].fields, whole.records[i].fields) << "pieces of " << size << ", record " << i;
                EXPECT_EQ(records[i].line, whole.records[i].line) << "pieces of " << size << ", record " << i;
            }
            EXPECT_EQ(end.last_unterminated, whole.last_unterminated) << size;
            EXPECT_EQ(end.ends_in_quotes, whole.ends_in_quotes) << size;
            EXPECT_EQ(end.cut_line, whole.cut_line) << size;
        }
    }
    const auto whole = read_csv_records("a,\"say \"\"hi\"\"\"\r\n\"x\ny\",\u00e9t\u00e9\n,\n\xC3,b\nlast,\u20ac");
    ASSERT_EQ(whole.records.size(), 5u);
    EXPECT_EQ(whole.records[0].fields, (Fields{"a", "say \"hi\""}));
    EXPECT_EQ(whole.records[1].fields, (Fields{"x\ny", "\u00e9t\u00e9"}));
    EXPECT_EQ(whole.records[3].fields, (Fields{"\uFFFD", "b"}));
    EXPECT_EQ(whole.records[4].line, 6u);
}

}  // namespace
