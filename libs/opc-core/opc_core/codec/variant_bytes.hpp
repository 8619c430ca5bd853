// One value as the OPC UA binary encoding of a whole Variant, with the decoder's limits, for the
// views that hand a value on as bytes.
#pragma once

#include <opc_core/codec/writer.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <expected>
#include <vector>

namespace opc_core::codec::writer {

// Limits 1,000,000 elements, 16 MiB and nesting 32, the Variant itself counting as the first level.
std::expected<std::vector<std::uint8_t>, EncodeError> encode_variant_bytes(const Value& value);

}  // namespace opc_core::codec::writer
