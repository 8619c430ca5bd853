#include <opc_core/codec/text/datetime.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace opc_core::codec::text;

constexpr std::int64_t ticks_1970 = 116'444'736'000'000'000;  // 1970-01-01T00:00:00Z
constexpr std::int64_t ticks_per_day = 864'000'000'000;

struct FormatCase {
    const char* name;
    std::int64_t ticks;
    const char* text;  // nullptr: none
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

const FormatCase format_cases[] = {
    {"tick_zero_is_no_time", 0, nullptr},
    {"first_tick", 1, "1601-01-01T00:00:00.0000001Z"},
    {"unix_epoch", ticks_1970, "1970-01-01T00:00:00.000Z"},
    {"milliseconds", ticks_1970 + 1'234'0000, "1970-01-01T00:00:01.234Z"},
    {"sub_millisecond_ticks", 133'537'680'001'234'567, "2024-03-01T12:00:00.1234567Z"},
    {"whole_seconds", 133'537'680'000'000'000, "2024-03-01T12:00:00.000Z"},
    {"last_tick", 2'650'467'743'999'999'999, "9999-12-31T23:59:59.9999999Z"},
    {"past_the_last_tick", 2'650'467'744'000'000'000, nullptr},
    {"negative", -1, nullptr},
    {"most_negative", std::numeric_limits<std::int64_t>::min(), nullptr},
    {"largest", std::numeric_limits<std::int64_t>::max(), nullptr},
};

class FormatDatetime : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatDatetime, IsoTextOrNone) {
    const auto& c = GetParam();
    auto got = format_datetime(c.ticks);
    if (c.text == nullptr)
        EXPECT_EQ(got, std::nullopt) << *got;
    else
        EXPECT_EQ(got, std::optional<std::string>(c.text));
}

INSTANTIATE_TEST_SUITE_P(Ticks, FormatDatetime, testing::ValuesIn(format_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DatetimeFields, TickZeroIsTheEpochOf1601) {
    EXPECT_EQ(datetime_fields(0), (DateFields{1601, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(datetime_fields(-1), std::nullopt);
    EXPECT_EQ(datetime_fields(last_datetime_tick), (DateFields{9999, 12, 31, 23, 59, 59, 999}));
    EXPECT_EQ(datetime_fields(last_datetime_tick + 1), std::nullopt);
}

TEST(FormatUnixMs, MillisecondTextOnTheDatetimeScale) {
    constexpr std::int64_t ms_1601 = -11'644'473'600'000;  // 1601-01-01T00:00:00Z
    constexpr std::int64_t last_ms = 253'402'300'799'999;  // 9999-12-31T23:59:59.999Z
    const struct {
        const char* what;
        std::int64_t unix_ms;
        std::optional<std::string> text;
    } cases[] = {
        {"the Unix epoch is a time", 0, "1970-01-01T00:00:00.000Z"},
        {"milliseconds", 1'709'294'400'123, "2024-03-01T12:00:00.123Z"},
        {"before 1970", -1, "1969-12-31T23:59:59.999Z"},
        {"the first instant of 1601", ms_1601, "1601-01-01T00:00:00.000Z"},
        {"before 1601", ms_1601 - 1, std::nullopt},
        {"the last millisecond of 9999", last_ms, "9999-12-31T23:59:59.999Z"},
        {"past 9999", last_ms + 1, std::nullopt},
        {"a sum past the largest number", std::numeric_limits<std::int64_t>::max(), std::nullopt},
        {"a product past the largest number", std::numeric_limits<std::int64_t>::max() / 2, std::nullopt},
        {"the most negative", std::numeric_limits<std::int64_t>::min(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_unix_ms(c.unix_ms), c.text) << c.what;
        EXPECT_EQ(unix_ms_fields(c.unix_ms).has_value(), c.text.has_value()) << c.what;
    }
}

TEST(DatetimeFields, LeapDaysOnlyInLeapYears) {
    auto day_after_28_february = [](std::int64_t year) {
        return datetime_fields(ticks_1970 + (days_from_civil(year, 2, 28) + 1) * ticks_per_day);
    };
    EXPECT_EQ(day_after_28_february(2000)->month, 2u);  // divisible by 400
    EXPECT_EQ(day_after_28_february(2024)->day, 29u);
    EXPECT_EQ(day_after_28_february(1900)->month, 3u);  // divisible by 100 only
    EXPECT_EQ(day_after_28_february(2100)->month, 3u);
    EXPECT_EQ(day_after_28_february(2023)->month, 3u);
}

TEST(DaysFromCivil, CountsFrom1970) {
    EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
    EXPECT_EQ(days_from_civil(1969, 12, 31), -1);
    EXPECT_EQ(days_from_civil(2000, 3, 1), 11'017);
    EXPECT_EQ(days_from_civil(1601, 1, 1), -134'774);
    EXPECT_EQ(days_from_civil(-1, 12, 31), -719'529);  // the day before 0000-01-01
}

TEST(DatetimeFields, EveryDayOfFourCenturiesRoundTrips) {
    // A whole 400-year cycle, so every calendar rule is met at least once.
    const std::int64_t first = days_from_civil(1601, 1, 1);
    for (std::int64_t day = first; day < first + 146'097; ++day) {
        auto f = datetime_fields(ticks_1970 + day * ticks_per_day);
        ASSERT_TRUE(f);
        ASSERT_EQ(days_from_civil(f->year, f->month, f->day), day);
    }
}

struct ParseCase {
    const char* text;
    std::optional<std::int64_t> ticks;
};

const ParseCase parse_cases[] = {
    {"2024-02-29T12:00:00Z", 133'536'816'000'000'000},
    {"2023-02-29T12:00:00Z", std::nullopt},  // no such day: the round trip gives 1 March
    {"2024-04-31T00:00:00Z", std::nullopt},
    {"2024-13-01T00:00:00Z", std::nullopt},
    {"2024-00-01T00:00:00Z", std::nullopt},
    {"2024-01-00T00:00:00Z", std::nullopt},
    {"2024-01-01T24:00:00Z", std::nullopt},
    {"2024-01-01T00:60:00Z", std::nullopt},
    {"2024-01-01T00:00:60Z", std::nullopt},  // no leap seconds
    {"1601-01-01T00:00:00Z", std::nullopt},  // tick 0 is "no time"
    {"1601-01-01T00:00:00.0000001Z", 1},
    {"1600-12-31T23:59:59Z", std::nullopt},
    {"9999-12-31T23:59:59.9999999Z", 2'650'467'743'999'999'999},
    {"2024-01-01T00:00:00.123456789Z", 133'485'408'001'234'567},  // digits past the seventh are ignored
    {"2024-01-01T00:00:00.1Z", 133'485'408'001'000'000},
    {"2024-01-01T00:00:00.12345x7Z", std::nullopt},
    {"2024-01-01T00:00:00.Z", std::nullopt},
    {"2024-01-01t00:00:00Z", std::nullopt},
    {"2024-01-01T00:00:00z", std::nullopt},
    {"2024-01-01T00:00:00", std::nullopt},
    {"2024-01-01T00:00:00+00:00", std::nullopt},
    {"2024-01-01 00:00:00Z", std::nullopt},
    {"2024-1-01T00:00:00Z", std::nullopt},
    {"+024-01-01T00:00:00Z", std::nullopt},
    {"2024-01-01T00:00:00,5Z", std::nullopt},
    {"", std::nullopt},
};

TEST(ParseIso8601Utc, AcceptsOnlyTheTwoForms) {
    for (const ParseCase& c : parse_cases) EXPECT_EQ(parse_iso8601_utc(c.text), c.ticks) << c.text;
}

TEST(ParseIso8601Utc, ReadsWhatFormatDatetimeWrites) {
    for (std::int64_t ticks : {std::int64_t{1}, ticks_1970, std::int64_t{133'537'680'001'234'567}, last_datetime_tick})
        EXPECT_EQ(parse_iso8601_utc(*format_datetime(ticks)), ticks);
}

}  // namespace
