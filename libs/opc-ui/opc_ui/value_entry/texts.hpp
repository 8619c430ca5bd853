// The short texts in which values appear in result lines, notices, cells and the node page, and
// the suffix that names a status code inside a sentence. Pure; they never fail.
#pragma once

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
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

}  // namespace opc_ui::value_entry
