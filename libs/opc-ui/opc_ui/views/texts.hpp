// The small texts every OPC UA view prints, so that a time, a number or a byte string looks the
// same in the trace, the history, the value views and the decoder page: grouped numbers and counts,
// a value's type name and binary form, a connection's short "host:port" label, how long ago
// something happened, the clock texts and the hex texts, durations as the toasts and the publishing
// pane write them ("250 ms", "1.5 s", "2 min"), and the text a grid cell shows for an item's current
// value with how the view styles it, so that a value looks the same live and recorded.
//
// And the short texts in which values appear in result lines, notices, cells and the node page,
// the suffix that names a status code inside a sentence, the names of a flag byte's set bits, and
// the text and tone of a node's current value. Pure; they never fail.
#pragma once

#include <opc_core/value.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The short texts in which values appear in result lines, notices, cells and the node page.

// Booleans and numbers alone (numbers as plain decimals, Float and Double in the codec's shortest
// form), a string's own text (null as empty); every other type by its type name ("DateTime",
// a structure's own name, "array" for a nested array).
std::string plain_variant_text(const opc_core::Variant& variant);

// Null as empty, a scalar's plain text, an array's element texts joined with `separator` (a null or
// empty element list gives the empty text).
std::string plain_value_text(const opc_core::Value& value, std::string_view separator = ", ");

// As a result line or notice shows a value: a scalar number grouped with `decimals` digits after
// the point (1,234,567.00; 64-bit integers past 2^53 show the nearest double), a scalar string
// between double quotes (null as ""), "true"/"false", anything else its plain text.
std::string message_value_text(const opc_core::Value& value, std::uint8_t decimals);

// The display text of one scalar: as `plain_variant_text`, but a string between double quotes with
// nothing escaped and a null string as "null".
std::string variant_text(const opc_core::Variant& variant);

// " (Bad_NodeIdUnknown 0x80340000)": the code's name (for an unlisted code the severity word, "_0x"
// and the code without its low 16 bits) and the whole code; empty when there is no status.
std::string status_suffix(std::optional<opc_core::StatusCode> status);

// The names of the set bits of a flag byte, such as a node's AccessLevel or EventNotifier.

struct FlagName {
    std::uint8_t bit = 0;  // 0 to 7
    std::string_view name;
};

// The AccessLevel bits (AccessLevelType) in display order; bit 7 has no name.
inline constexpr FlagName access_level_flags[] = {
    {0, "CurrentRead"},    {1, "CurrentWrite"}, {2, "HistoryRead"},    {3, "HistoryWrite"},
    {4, "SemanticChange"}, {5, "StatusWrite"},  {6, "TimestampWrite"},
};

// The EventNotifier bits (EventNotifierType) in display order.
inline constexpr FlagName event_notifier_flags[] = {
    {0, "SubscribeToEvents"},
    {2, "HistoryRead"},
    {3, "HistoryWrite"},
};

// The names of the table's entries whose bit is set in `flags` (bit numbers taken modulo 8), in
// table order, joined by ", "; "none" when no entry's bit is set.
std::string bit_names(std::uint8_t flags, std::span<const FlagName> table);

// `bit_names` over the AccessLevel table.
std::string access_level_names(std::uint8_t access_level);

// The text a node's current value is shown with and the tone it is drawn in: the status decides
// first (a Bad or Uncertain value must never look trustworthy), then the value's type. Pure: the
// view turns the tone into its palette's colour.

enum class ValueTone : std::uint8_t {
    Bad,      // a Bad status, whatever the value
    Warning,  // an Uncertain status
    Keyword,  // a Boolean, or a number shown by its annotation
    String,   // a String
    Number,   // SByte to Double
    Muted,    // null, arrays and every other type
};

struct ColouredValue {
    std::string text;
    ValueTone tone = ValueTone::Muted;
    friend bool operator==(const ColouredValue&, const ColouredValue&) = default;
};

// The prepared `display_text` when it is not empty, else the value's own text ("null" for null);
// `annotated` when the record carries an annotation that names the number (an enumeration's name).
ColouredValue coloured_value_text(const opc_core::Value& value, std::string_view display_text, std::uint32_t status,
                                  bool annotated);

}  // namespace opc_ui::views
