// Display texts shared by the application's views: numbers, durations, times, bytes and paths. Users
// compare what these print across views, so every view uses these. All are pure and cheap: they run
// every frame for many rows.
#pragma once

#include <halvex/records.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::display {

// Thousands separators and at most three decimals: 1234.5 -> "1,234.5", 5 -> "5.0", 1234 ->
// "1,234", 0.9996 -> "1.0", -0.0004 -> "0.0"; "NaN", "inf", "-inf" for the values that are not
// finite. Beyond 2^64 the integer is written in full from the value's shortest decimal form.
std::string number_text(double x);

// The decimal digits with a comma before every group of three from the right: 1000 -> "1,000".
std::string group_thousands(std::uint64_t n);
inline std::string grouped_integer(std::uint64_t n) { return group_thousands(n); }

// "250 ms" up to 999 ms (also for negative counts), then "1.5 s", from a minute "1.5 min".
std::string duration_text(std::int64_t ms);

// The UTC time of `ms` milliseconds since the Unix epoch with milliseconds and a "Z":
// "2024-05-01T08:30:00.250Z". Times before the epoch count back from it.
std::string utc_timestamp(std::int64_t ms);

// One decimal, rounded, without a trailing ".0": 1.5 -> "1.5", 2.04 -> "2".
std::string one_decimal(double x);

// "00 0F A0": two upper-case hex digits per byte, single spaces between.
std::string hex_with_spaces(std::span<const std::uint8_t> bytes);

// The path for display, with the home folder written "~" ("~/projects/a.hvx.yaml"); bytes that
// are not UTF-8 become U+FFFD.
std::string home_relative(const std::filesystem::path& path, const std::optional<std::filesystem::path>& home);

// A connection notice in the neutral tone.
ConnectionNotice notice(std::string_view icon, std::optional<std::string> label, std::string text,
                        std::optional<std::string> action);

// The shortest decimal text that reads back to the same double, without exponent: 2.0 -> "2",
// 0.1 -> "0.1", 1e20 -> "100000000000000000000".
std::string shortest_decimal(double x);

}  // namespace halvex::display
