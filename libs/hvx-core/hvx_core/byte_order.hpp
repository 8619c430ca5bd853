// Numbers in network byte order (most significant byte first), as Modbus frames, DNS messages and
// the MBAP and pcapng headers carry them, and in the little-endian order of OPC UA.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hvx_core {

// The 16-bit number in `bytes[at]` and `bytes[at + 1]`; `bytes` is any indexable run of bytes (a span,
// a vector, a string_view of raw data). The caller has checked that both bytes are there.
template <class Bytes>
constexpr std::uint16_t be16(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) << 8 | static_cast<std::uint8_t>(bytes[at + 1]));
}

// The same, least significant byte first, as OPC UA's binary encoding carries numbers.
template <class Bytes>
constexpr std::uint16_t le16(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}
template <class Bytes>
constexpr std::uint32_t le32(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(le16(bytes, at)) | static_cast<std::uint32_t>(le16(bytes, at + 2)) << 16;
}

}  // namespace hvx_core
