// OPC UA DateTime (100-nanosecond ticks since 1601-01-01 00:00:00 UTC, datetime_scale.hpp) as
// calendar fields and as ISO 8601 UTC text, in the proleptic Gregorian calendar without leap
// seconds. The last instant shown is 9999-12-31T23:59:59.9999999Z.
#pragma once

#include <opc_core/codec/text/datetime_scale.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace opc_core::codec::text {

struct DateFields {
    std::int64_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
    std::uint32_t millisecond = 0;
    friend bool operator==(const DateFields&, const DateFields&) = default;
};

// The calendar fields, or none for negative ticks and ticks past the year 9999.
std::optional<DateFields> datetime_fields(std::int64_t ticks);

// "2024-03-01T12:00:00.000Z", with 7 fraction digits when the ticks below the millisecond are not
// zero; none for tick 0 (the "no time" value), negative ticks and ticks past the year 9999.
std::optional<std::string> format_datetime(std::int64_t ticks);

// A Unix time in milliseconds on the DateTime scale: its calendar fields, and its text to the
// millisecond ("2024-03-01T12:00:00.000Z"); none before 1601 and past the year 9999.
std::optional<DateFields> unix_ms_fields(std::int64_t unix_ms);
std::optional<std::string> format_unix_ms(std::int64_t unix_ms);

// Days from 1970-01-01 to the given date (negative before it). Meant for years a DateTime can
// hold; any year of magnitude below 10^13 is computed without overflow.
std::int64_t days_from_civil(std::int64_t year, std::uint32_t month, std::uint32_t day);
// The inverse: year, month and day of a day count from 1970-01-01.
void civil_from_days(std::int64_t days, std::int64_t& year, std::uint32_t& month, std::uint32_t& day);

// Reads "YYYY-MM-DDTHH:MM:SSZ" or "YYYY-MM-DDTHH:MM:SS.fffZ" (one or more fraction digits, the
// first seven count) into ticks; none for any other text and for dates that do not exist or that
// `format_datetime` would not show.
std::optional<std::int64_t> parse_iso8601_utc(std::string_view text);

}  // namespace opc_core::codec::text
