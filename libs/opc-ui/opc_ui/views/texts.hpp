// The small texts every OPC UA view prints, so that a time, a number or a byte string looks the
// same in the trace, the history, the value views and the decoder page: grouped numbers and counts,
// a value's type name and binary form, a connection's short "host:port" label, how long ago
// something happened, the clock texts and the hex texts, durations as the toasts and the publishing
// pane write them ("250 ms", "1.5 s", "2 min"), and the text a grid cell shows for an item's current
// value with how the view styles it, so that a value looks the same live and recorded.
#pragma once

#include <opc_core/value.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <optional>

namespace opc_ui::views {

// `value` with exactly `decimals` digits after the point, rounded from its exact value, and a ","
// before every third digit of the whole part: 1234567.891 with 2 gives "1,234,567.89". A value that
// shows only zeros has no sign; NaN gives "NaN", an infinity "inf".
std::string format_grouped(double value, std::uint8_t decimals);

// "Null", the scalar's type name ("array" for a nested array), or the element type's and "[]".
std::string value_type_text(const opc_core::Value& value);

// The value as the binary encoding of a Variant (null: the one byte 0); empty when the value
// cannot be encoded (a structure, an array past the writer's limits). An absent value is null.
std::vector<std::uint8_t> value_bytes(const opc_core::DataValue& value);

// An IPv4 or IPv6 address whole, any other host up to its first ".", then ":" and the port; an IPv6
// address goes in brackets ("[fe80::1]:4840").
std::string endpoint_label(std::string_view host, std::uint16_t port);

// How long ago something happened, in one short text the OPC UA views share: a held value's last
// change in the items grid, a value's last change in the node view, a session's age on the server
// page. Every figure is truncated, so an age never reads older than it is.

// Whole seconds s of `ms` (0 for a negative age): "{s} s" up to 59,999 ms, "{s/60} min" up to
// 3,599,999 ms, "{s/3600} h {(s%3600)/60} min" up to 172,799,999 ms (47 h 59 min), else
// "{s/86400} days". Unlike `hvx_core::format_duration`, nothing rounds up and days are counted.
std::string format_age(std::int64_t ms);

// The clock texts. Times are Unix milliseconds shown in UTC; a time an OPC UA DateTime cannot hold
// (before 1601-01-01, after 9999-12-31) shows as "-".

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

// An encoded value's bytes as the node views preview them: "01 00 00 00"; past `max` bytes the
// first `max` pairs and "… (200 bytes)". No bytes: "".
std::string hex_preview(std::span<const std::uint8_t> bytes, std::size_t max);

// "1 node", "0 nodes", "1,234 nodes": the grouped count, then the singular noun for exactly 1.
std::string count_noun(std::uint64_t count, std::string_view singular, std::string_view plural);

// Below a second in ms, below a minute in seconds, else in minutes; whole units without decimals,
// the others with one.
std::string format_ms(std::uint32_t ms);

// An interval in ms, rounded to the nearest ms (halves away from zero) and clamped to 32 bits.
std::string interval_text(double ms);

enum class ValueTextKind : std::uint8_t {
    Text = 0,         // booleans and numbers shown through an override
    Quoted = 1,       // strings, in double quotes
    Number = 2,       // grouped, with the item's decimals
    Placeholder = 3,  // "null" and "..."
};

struct ValueText {
    std::string text;
    ValueTextKind kind = ValueTextKind::Text;
    friend bool operator==(const ValueText&, const ValueText&) = default;
};

// `text_override` replaces a number's formatted text (an empty one shows nothing). Integers and
// floats go through a 64-bit float, so 64-bit integers past 2^53 show rounded.
ValueText value_text(const opc_core::Value& value, const std::optional<std::string>& text_override,
                     std::uint8_t decimals);



}  // namespace opc_ui::views
