// The bytes of an encoded value as the node views preview them: the first few as hex pairs, and
// the total when there are more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace opc_ui::views {

// "01 00 00 00"; past `max` bytes the first `max` pairs and "… (200 bytes)". No bytes: "".
std::string hex_preview(std::span<const std::uint8_t> bytes, std::size_t max);

}  // namespace opc_ui::views
