/*
 * Converts UTC times between ticks of 100 ns counted from 1601, Unix milliseconds, calendar fields
 * and ISO 8601 text. Both formatters and the parser go through datetime_fields, which alone
 * decides the range that can be shown. The calendar arithmetic rests on civil_from_days and its
 * inverse days_from_civil, both counting days from 1970-01-01. The parser uses the pair as a
 * check: it computes the ticks, converts them back and compares the dates. The functions keep no
 * state, and failure is reported as an empty optional.
 */
#include <opc_core/codec/text/datetime.hpp>

#include <fmt/format.h>

namespace opc_core::codec::text {
namespace {

constexpr std::int64_t seconds_per_day = 86'400;
constexpr std::int64_t ticks_per_day = seconds_per_day * ticks_per_second;
// 369 years of 365 days plus 89 leap days: 134,685 + 89 = 134,774.
constexpr std::int64_t days_1601_to_1970 = 134'774;
static_assert(seconds_1601_to_1970 == days_1601_to_1970 * seconds_per_day);

// Floor division for a positive divisor.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The value of `count` ASCII digits at `from`, or none when one of them is not a digit.
std::optional<std::uint32_t> digits_at(std::string_view text, std::size_t from, std::size_t count) {
    std::uint32_t value = 0;
    // Does not check the length, so the caller must make sure that from + count lies within the
    // text.
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    }
    return value;
}

// "2024-03-01T12:00:00.000", the fields to the millisecond without the zone.
std::string to_millisecond(const DateFields& f) {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", f.year, f.month, f.day, f.hour, f.minute, f.second,
                       f.millisecond);
}

}  // namespace

std::optional<DateFields> datetime_fields(std::int64_t ticks) {
    // The unsigned cast turns a negative count into a huge one, so one comparison rejects both
    // ends of the range.
    if (static_cast<std::uint64_t>(ticks) > static_cast<std::uint64_t>(last_datetime_tick)) return std::nullopt;
    const std::int64_t days = ticks / ticks_per_day;
    const std::int64_t in_day = ticks % ticks_per_day;
    DateFields f;
    civil_from_days(days - days_1601_to_1970, f.year, f.month, f.day);
    const std::int64_t seconds = in_day / ticks_per_second;
    f.hour = static_cast<std::uint32_t>(seconds / 3600);
    f.minute = static_cast<std::uint32_t>(seconds / 60 % 60);
    f.second = static_cast<std::uint32_t>(seconds % 60);
    f.millisecond = static_cast<std::uint32_t>(in_day % ticks_per_second / ticks_per_ms);
    return f;
}

std::optional<std::string> format_datetime(std::int64_t ticks) {
    // Zero is treated as no time, although datetime_fields would accept it as 1601-01-01.
    if (ticks == 0) return std::nullopt;
    auto f = datetime_fields(ticks);
    if (!f) return std::nullopt;
    std::string out = to_millisecond(*f);
    // The remainder is padded to four digits to extend the milliseconds: .123 with 5 ticks left
    // becomes .1230005.
    if (const std::int64_t below_ms = ticks % ticks_per_ms; below_ms != 0) out += fmt::format("{:04}", below_ms);
    out += 'Z';
    return out;
}

std::optional<DateFields> unix_ms_fields(std::int64_t unix_ms) {
    // A sum past the largest number is past the year 9999 as well.
    std::int64_t since_1601 = 0;
    if (__builtin_add_overflow(unix_ms, unix_epoch_ms, &since_1601)) return std::nullopt;
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(since_1601, ticks_per_ms, &ticks)) return std::nullopt;
    return datetime_fields(ticks);
}

// Unlike format_datetime, this has no special case for the start of 1601 and writes it as a date.
std::optional<std::string> format_unix_ms(std::int64_t unix_ms) {
    const auto f = unix_ms_fields(unix_ms);
    if (!f) return std::nullopt;
    return to_millisecond(*f) + 'Z';
}

void civil_from_days(std::int64_t days, std::int64_t& year, std::uint32_t& month, std::uint32_t& day) {
    // Starting years in March puts the leap day last, so it does not shift the other months.
    const std::int64_t z = days + 719'468;  // days from 0000-03-01
    const std::int64_t era = floor_div(z, 146'097);
    const std::int64_t day_of_era = z - era * 146'097;                                              // 0..146096
    // Trace for day 0: z = 719,468 gives era 4 and day_of_era 135,080, so year_of_era is 134,991 /
    // 365 = 369, day_of_year is 306 and month_from_march is 10, which yields 1970-01-01.
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;  // 0 = March
    day = static_cast<std::uint32_t>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    month = static_cast<std::uint32_t>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
}

// Does not validate the day: 2024-02-30 gives the same number as 2024-03-01.
std::int64_t days_from_civil(std::int64_t year, std::uint32_t month, std::uint32_t day) {
    const std::int64_t y = year - (month <= 2 ? 1 : 0);  // the year starts in March
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t year_of_era = y - era * 400;  // 0..399
    const std::int64_t day_of_year = (153 * ((static_cast<std::int64_t>(month) + 9) % 12) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146'097 + day_of_era - 719'468;
}

std::optional<std::int64_t> parse_iso8601_utc(std::string_view text) {
    // The length test must come first, as it guards the indexing after it; 20 is the length of a
    // text without a fraction.
    if (text.size() < 20 || text.back() != 'Z' || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto year = digits_at(text, 0, 4);
    auto month = digits_at(text, 5, 2);
    auto day = digits_at(text, 8, 2);
    auto hour = digits_at(text, 11, 2);
    auto minute = digits_at(text, 14, 2);
    auto second = digits_at(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour >= 24 || *minute >= 60 || *second >= 60)
        return std::nullopt;

    std::int64_t fraction = 0;
    if (text.size() > 20) {
        const std::string_view digits = text.substr(20, text.size() - 21);
        if (text[19] != '.' || digits.empty()) return std::nullopt;
        // The first digit is worth 1,000,000 ticks, so ".5" gives 5,000,000, half a second.
        std::int64_t weight = 1'000'000;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            fraction += (c - '0') * weight;  // digits past the seventh have weight 0
            weight /= 10;
        }
    }

    std::int64_t ticks = days_from_civil(*year, *month, *day);
    if (__builtin_mul_overflow(ticks, seconds_per_day, &ticks) ||
        __builtin_add_overflow(ticks, std::int64_t{*hour} * 3600 + std::int64_t{*minute} * 60 + *second, &ticks) ||
        __builtin_add_overflow(ticks, seconds_1601_to_1970, &ticks) ||
        __builtin_mul_overflow(ticks, ticks_per_second, &ticks) || __builtin_add_overflow(ticks, fraction, &ticks))
        return std::nullopt;

    // A date that does not exist (February 30) comes back as another date, and dates the writer
    // cannot show come back as nothing.
    // (The same rule as the writer's, without writing the text: loading a recording reads
    // millions of these.)
    if (ticks == 0) return std::nullopt;
    const auto written = datetime_fields(ticks);
    if (!written || written->year != *year || written->month != *month || written->day != *day) return std::nullopt;
    return ticks;
}

}  // namespace opc_core::codec::text
