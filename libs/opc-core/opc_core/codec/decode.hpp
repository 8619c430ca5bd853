// Decoding OPC UA binary values into the value model, explaining each field on request:
// built-in scalars and Variants (OPC 10000-6 §5.1.2, §5.2.2.16), structures by schema, and the
// three built-ins with optional parts: DataValue (§5.2.2.17), DiagnosticInfo (§5.2.2.12) and
// ExtensionObject (§5.2.2.15).
//
// A Variant is always one node of the field tree: nothing inside it is recorded. Every decoder of
// a named field pushes its segment on the path while it reads, so an error names its field
// ("Results[2].Value").
#pragma once

#include <opc_core/codec/decoder.hpp>
#include <opc_core/codec/schema.hpp>
#include <opc_core/value.hpp>

#include <string>
#include <string_view>

namespace opc_core::codec {

struct DecodedScalar {
    Variant value;
    std::string text;  // empty unless asked for
};

struct DecodedValue {
    Value value;
    std::string text;  // empty unless asked for
};

// One value of a built-in type. `compact` picks the texts of values inside a Variant; false picks
// the hinted texts of schema fields. `name` is used (as the container's name and path segment)
// only by ExtensionObject, DataValue and DiagnosticInfo; any other segment is the caller's.
Decoded<DecodedScalar> decode_scalar(Decoder& decoder, BuiltinType type, DisplayHint hint, bool compact,
                                     PathSegment name, bool want_text);
// One whole Variant: null, a scalar, or an array with optional ArrayDimensions.
Decoded<DecodedValue> decode_variant(Decoder& decoder, bool want_text);

// All fields of one schema. The fields are kept only when `build_values` is set.
Decoded<Structure> decode_structure(Decoder& decoder, const Schema& schema);
// The value of one field, whatever its type.
Decoded<Variant> decode_builtin(Decoder& decoder, PathSegment name, const FieldType& type, DisplayHint hint);

Decoded<DataValue> decode_data_value(Decoder& decoder, PathSegment name);
Decoded<DiagnosticInfo> decode_diagnostic_info(Decoder& decoder, PathSegment name);
Decoded<ExtensionObject> decode_extension_object(Decoder& decoder, PathSegment name);

// Named leaves: on a failed read the position goes back to the field's start, which the error
// carries as its offset.
Decoded<std::int32_t> decode_int32_field(Decoder& decoder, std::string_view name);
// The text is copied only when `build_values` is set (an empty text stands in otherwise).
Decoded<NullableString> decode_string_field(Decoder& decoder, std::string_view name);
Decoded<std::uint32_t> decode_status_code_field(Decoder& decoder, std::string_view name);
Decoded<std::int64_t> decode_date_time_field(Decoder& decoder, std::string_view name);
Decoded<std::uint16_t> decode_uint16_field(Decoder& decoder, std::string_view name);

}  // namespace opc_core::codec
