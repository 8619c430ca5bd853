// Bounded reads from pasted bytes: every reader answers nothing rather than read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace halvex::demo::decode {

using Bytes = std::span<const std::uint8_t>;

// The 16-bit big-endian value at `offset` when both bytes are there.
std::optional<std::uint16_t> read_u16_be(Bytes bytes, std::size_t offset);

// The 32-bit little-endian value at `offset` when the four bytes offset..offset+3 are there.
std::optional<std::uint32_t> read_u32_le(Bytes bytes, std::size_t offset);

// A base-128 integer, low seven bits first, bit 7 set on every byte but the last, at most ten bytes.
// Nothing when `offset` is at or past the end, when the bytes end while bit 7 is still set, or when
// a tenth byte still has bit 7 set. Bits of the tenth byte beyond the 64th are dropped.
struct Varint {
    std::uint64_t value = 0;
    std::size_t length = 0;
    bool operator==(const Varint&) const = default;
};
std::optional<Varint> read_varint(Bytes bytes, std::size_t offset);

// `a + b`, or the largest size when that does not fit: offsets built from lengths read off the wire
// stay past the end instead of wrapping round to the start.
std::size_t add_saturated(std::size_t a, std::uint64_t b);

// The bytes from `begin` up to `end` (both clamped to the bytes) read as UTF-8, every ill-formed
// sequence replaced by U+FFFD.
std::string text_of(Bytes bytes, std::size_t begin, std::size_t end);

// The bytes taken in pairs, each pair as four upper-case hex digits and a final odd byte as two,
// separated by single blanks: "0003 072B 04".
std::string hex_words(Bytes bytes);

}  // namespace halvex::demo::decode
