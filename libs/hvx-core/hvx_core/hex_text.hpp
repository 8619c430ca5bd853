// Bytes as hex text for people to read, the same in every view and protocol: "00 0F A0".
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace hvx_core::hex {

// Two upper-case hex digits per byte, one blank between bytes; empty for no bytes.
std::string spaced(std::span<const std::uint8_t> bytes);

}  // namespace hvx_core::hex
