// The tags CSV: every kind of value, the quality words, quoting, and text from outside that a
// spreadsheet would run as a formula.
#include "fmt/display.hpp"
#include "fusion/tags_csv.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace halvex;
using fusion::tags::TagValueRow;

// Pins the exact text of the CSV export from the inside out: the text of one value, the word for
// its quality, the header, whole lines, and the timestamp that ends a line. Two helpers build the
// readings and rows, so a case spells out just what it varies. Whole lines are compared byte for
// byte, which also fixes the column order and the CRLF endings.
Reading reading_of(TagValue value, std::int64_t at = 1'714'552'200'250, Quality quality = Quality::Good,
                   bool stale = false) {
    Reading r;
    r.value = std::move(value);
    r.read_at = at;
    r.quality = quality;
    r.stale = stale;
    return r;
}

TagValueRow row_of(TagReading reading, std::string label = "Tank 3") {
    TagValueRow row;
    row.reading = std::move(reading);
    row.label = std::move(label);
    row.connection = "Line A";
    row.protocol = "Modbus";
    // The middle dot here and the degree sign below are not ASCII; the expected lines show them
    // passing through unquoted.
    row.address = "unit 1 · 40001";
    row.eu = "°C";
    return row;
}

TEST(TagsCsv, ValueTextsKeepEveryDigit) {
    struct Case {
        TagValue value;
        std::string_view text;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an integer sent through one
    // would come out ending in 992. Large doubles print their shortest round-trip digits padded
    // with zeros, never an exponent: 2^64 gives 18446744073709552000, not its exact ...551616.
    const Case cases[] = {
        {true, "1"},
        {false, "0"},
        {std::int64_t{9007199254740993}, "9007199254740993"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {std::int64_t{-12}, "-12"},
        {2.0, "2"},
        {0.5, "0.5"},
        {-3.25, "-3.25"},
        {0.0001, "0.0001"},
        {1e20, "100000000000000000000"},
        {1.8446744073709552e19, "18446744073709552000"},
        {1e23, "100000000000000000000000"},
        {-0.0, "-0"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::string("running"), "running"},
        {std::vector<std::uint8_t>{0x00, 0x0f, 0xa0}, "00 0F A0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fusion::tags::csv_value_text(reading_of(c.value)), c.text) << c.text;
    // Without a reading the cell stays empty; the reason "down" does not leak into the value
    // column.
    EXPECT_EQ(fusion::tags::csv_value_text(tag_state::Offline{"down"}), "");
    EXPECT_EQ(fusion::tags::csv_value_text(tag_state::NoValueYet{}), "");
}

TEST(TagsCsv, QualityWords) {
    struct Case {
        TagReading reading;
        std::string_view word;
    };
    // Stale outranks the quality: the third case is both Bad and stale and must read "stale".
    // NoValueYet has no word at all, unlike a reading whose quality is Idle.
    const Case cases[] = {
        {tag_state::Offline{"Line A is not connected"}, "offline"},
        {tag_state::NoValueYet{}, ""},
        {reading_of(1.0, 0, Quality::Bad, true), "stale"},
        {reading_of(1.0, 0, Quality::Good), "good"},
        {reading_of(1.0, 0, Quality::Uncertain), "uncertain"},
        {reading_of(1.0, 0, Quality::Bad), "bad"},
        {reading_of(1.0, 0, Quality::Idle), "idle"},
    };
    for (const Case& c : cases) EXPECT_EQ(fusion::tags::csv_quality_word(c.reading), c.word) << c.word;
}

TEST(TagsCsv, AFileOfNoRowsIsTheHeaderLineAlone) {
    const std::string file = fusion::tags::tags_csv({});
    EXPECT_EQ(file, "tag,connection,protocol,address,value,eu,quality,updated\r\n");
    // 56 characters of header plus CR and LF, so nothing such as a byte order mark precedes it.
    EXPECT_EQ(file.size(), 58u);
}

TEST(TagsCsv, LinesQuoteWhatNeedsItAndNeutraliseFormulas) {
    struct Case {
        TagValueRow row;
        std::string_view line;
    };
    // The apostrophe goes in front first and the CSV quoting wraps the result, so this value comes
    // out with the apostrophe inside the outer quotes and its own quotes doubled.
    TagValueRow hostile = row_of(reading_of(std::string("=HYPERLINK(\"http://x\")")), "@SUM(A1)");
    hostile.connection = "+cmd";
    // Starts with a minus but is no number, so it gets the apostrophe, while the text "-12.5"
    // below is left as it is.
    hostile.address = "-2+3";
    hostile.eu = "=1";
    TagValueRow numeric_text = row_of(reading_of(std::string("-12.5")), "'=x");
    const Case cases[] = {
        {row_of(reading_of(std::int64_t{9007199254740993})),
         "Tank 3,Line A,Modbus,unit 1 · 40001,9007199254740993,°C,good,2024-05-01T08:30:00.250Z\r\n"},
        {row_of(reading_of(true), "Tank 3, north"),
         "\"Tank 3, north\",Line A,Modbus,unit 1 · 40001,1,°C,good,2024-05-01T08:30:00.250Z\r\n"},
        {row_of(tag_state::Offline{"Line A is not connected"}, "say \"hi\""),
         "\"say \"\"hi\"\"\",Line A,Modbus,unit 1 · 40001,,°C,offline,\r\n"},
        {row_of(tag_state::NoValueYet{}, " leading"), " leading,Line A,Modbus,unit 1 · 40001,,°C,,\r\n"},
        {row_of(reading_of(std::vector<std::uint8_t>{0x00, 0x0f, 0xa0}, 0, Quality::Bad, true)),
         "Tank 3,Line A,Modbus,unit 1 · 40001,00 0F A0,°C,stale,1970-01-01T00:00:00.000Z\r\n"},
        {hostile,
         "'@SUM(A1),'+cmd,Modbus,'-2+3,\"'=HYPERLINK(\"\"http://x\"\")\",'=1,good,2024-05-01T08:30:00.250Z\r\n"},
        // A number given as text stays a number; an apostrophe in front is kept reversible.
        {numeric_text, "''=x,Line A,Modbus,unit 1 · 40001,-12.5,°C,good,2024-05-01T08:30:00.250Z\r\n"},
    };
    for (const Case& c : cases) {
        const std::string file = fusion::tags::tags_csv(std::span(&c.row, 1));
        // Skips the header and its two-byte line end, leaving the single row's line.
        EXPECT_EQ(file.substr(fusion::tags::csv_header.size() + 2), c.line);
    }
}

TEST(UtcTimestamp, MillisecondsAndTimesBeforeTheEpoch) {
    EXPECT_EQ(display::utc_timestamp(1'714'552'200'250), "2024-05-01T08:30:00.250Z");
    EXPECT_EQ(display::utc_timestamp(0), "1970-01-01T00:00:00.000Z");
    // One millisecond before the epoch must round down to the previous second, giving 59.999 of
    // the day before; rounding toward zero would leave a negative millisecond part.
    EXPECT_EQ(display::utc_timestamp(-1), "1969-12-31T23:59:59.999Z");
    // A leap day in a century year, which exists because 2000 is divisible by 400.
    EXPECT_EQ(display::utc_timestamp(951'782'400'000), "2000-02-29T00:00:00.000Z");
}

}  // namespace
