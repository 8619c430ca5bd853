// The short texts in which values appear in result lines, notices, cells and the node page, the
// suffix that names a status code inside a sentence, the names of a flag byte's set bits, and the
// text and tone of a node's current value. Pure; they never fail.
#pragma once

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::value_entry {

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

// The AccessLevel bits (OPC 10000-3, AccessLevelType) in display order; bit 7 has no name.
inline constexpr FlagName access_level_flags[] = {
    {0, "CurrentRead"},    {1, "CurrentWrite"}, {2, "HistoryRead"},    {3, "HistoryWrite"},
    {4, "SemanticChange"}, {5, "StatusWrite"},  {6, "TimestampWrite"},
};

// The EventNotifier bits (OPC 10000-3, EventNotifierType) in display order.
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

}  // namespace opc_ui::value_entry
