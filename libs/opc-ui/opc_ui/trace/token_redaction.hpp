// The session's AuthenticationToken proves the session to the server on every request: the
// inspector shows it masked and copies leave it out, as the engine does with a password. Only the
// identifier's bytes are masked, so offsets, sizes and the NodeId's form stay the real ones and a
// copy still decodes.
#pragma once

#include <opc_core/codec/decoder.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace opc_ui::trace {

inline constexpr std::uint8_t mask_byte = '*';

// Masks the identifier bytes of every AuthenticationToken field in `bytes` and marks the field's
// value as redacted. Gives whether anything was masked.
bool redact_tokens(std::vector<std::uint8_t>& bytes, std::span<opc_core::codec::DecodedField> fields);

}  // namespace opc_ui::trace
