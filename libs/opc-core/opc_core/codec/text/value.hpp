// Type names of values and the plain text of whole values (the "value" column of values.csv).
#pragma once

#include <opc_core/value.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace opc_core::codec::text {

// The standard name of a built-in type: "Boolean" ... "DiagnosticInfo".
std::string_view builtin_type_name(BuiltinType type);

// The built-in type's name, a structure's own type name, or "array" for a nested array.
std::string variant_type_name(const Variant& variant);

// The built-in type of a value: none for null and for a scalar structure or nested array, the
// scalar's own type, or an array's element type.
std::optional<BuiltinType> value_builtin_type(const Value& value);

// Boolean as "true" or "false", the integers in decimal, Float and Double by `format_float` and
// `format_double`; none for the other types.
std::optional<std::string> number_text(const Variant& variant);

// Numbers in decimal (Float and Double by `format_float`/`format_double`), texts alone (null as
// empty), DateTime in ISO 8601, Guid in 36 characters, ByteString in uppercase hexadecimal,
// NodeIds in their text form, StatusCode by `status_csv_text`, QualifiedName as "{ns}:{name}";
// the containers by their type name.
std::string variant_plain_text(const Variant& variant);

// Empty for null; a scalar's plain text; an array as "[a, b]" whatever its dimensions, or empty
// when its element list is null.
std::string value_plain_text(const Value& value);

}  // namespace opc_core::codec::text
