// The decoders behind `decode_scalar`, `decode_variant` and the three built-ins with optional
// parts, filling a value in place so that the values move nothing on their way into the
// structure, box or array that holds them. Internal to the codec.
#pragma once

#include <opc_core/codec/decoder.hpp>
#include <opc_core/codec/schema.hpp>
#include <opc_core/value.hpp>

namespace opc_core::codec::detail {

using Status = std::expected<void, DecodeError>;

Status decode_scalar_into(Decoder& decoder, BuiltinType type, DisplayHint hint, bool compact, PathSegment name,
                          bool want_text, Variant& value, std::string& text);
Status decode_variant_into(Decoder& decoder, bool want_text, Value& value, std::string& text);
Status decode_data_value_into(Decoder& decoder, PathSegment name, DataValue& out);
Status decode_diagnostic_info_into(Decoder& decoder, PathSegment name, DiagnosticInfo& out);
Status decode_extension_object_into(Decoder& decoder, PathSegment name, ExtensionObject& out);

}  // namespace opc_core::codec::detail
