// The clock texts and the hex text every OPC UA view prints, so a time and a byte string look the
// same in the trace, the history, the value views and the decoder page. Times are Unix
// milliseconds shown in UTC; a time an OPC UA DateTime cannot hold (before 1601-01-01, after
// 9999-12-31) shows as "-".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::views {

// "09:05:07.042"; milliseconds are truncated, never rounded.
std::string format_clock_ms(std::int64_t unix_ms);
// "09:05:07".
std::string format_clock(std::int64_t unix_ms);
// "2024-03-01 09:05:07".
std::string format_date_time(std::int64_t unix_ms);
// "2024-03-01 09:05:07.042".
std::string format_date_time_ms(std::int64_t unix_ms);
// "09:05".
std::string format_hour_minute(std::int64_t unix_ms);

// "0A 1B FF": two upper-case digits a byte, single blanks between; empty for no bytes.
std::string hex_pairs(std::span<const std::uint8_t> bytes);

// "1 node", "0 nodes", "1,234 nodes": the grouped count, then the singular noun for exactly 1.
std::string count_noun(std::uint64_t count, std::string_view singular, std::string_view plural);

}  // namespace opc_ui::views
