/*
 * Bounds-checked building blocks for the decoders, free of shared state. The numeric readers
 * return an empty optional when bytes are missing, while text_of clamps its range, so callers can
 * pass on offsets computed from lengths in the data.
 */
#include <halvex/demo/decoder/readers.hpp>

#include <hvx_core/byte_order.hpp>
#include <hvx_core/hex_text.hpp>
#include <hvx_core/utf8.hpp>

#include <algorithm>
#include <limits>
#include <string_view>

namespace halvex::demo::decode {

std::optional<std::uint16_t> read_u16_be(Bytes bytes, std::size_t offset) {
    // The first test keeps the subtraction from wrapping; writing offset + 2 > size instead could
    // overflow for a huge offset.
    if (offset >= bytes.size() || bytes.size() - offset < 2) return std::nullopt;
    return hvx_core::be16(bytes, offset);
}

std::optional<std::uint32_t> read_u32_le(Bytes bytes, std::size_t offset) {
    if (offset >= bytes.size() || bytes.size() - offset < 4) return std::nullopt;
    return hvx_core::le32(bytes, offset);
}

std::optional<Varint> read_varint(Bytes bytes, std::size_t offset) {
    constexpr std::size_t most_bytes = 10;
    Varint out;
    for (std::size_t i = 0; i < most_bytes; ++i) {
        if (offset >= bytes.size() || bytes.size() - offset <= i) return std::nullopt;
        const std::uint8_t byte = bytes[offset + i];
        const unsigned shift = unsigned(7 * i);
        // Each byte adds seven higher bits: AC 02 gives 44 + (2 << 7) = 300.
        out.value |= std::uint64_t(byte & 0x7F) << shift;  // the tenth byte keeps only its lowest bit
        if (!(byte & 0x80)) {
            out.length = i + 1;
            return out;
        }
    }
    return std::nullopt;
}

std::size_t add_saturated(std::size_t a, std::uint64_t b) {
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    // Compares against the room left above a, because a + b might already have wrapped. Past this
    // test b fits a size_t.
    if (b > most - a) return most;
    return a + std::size_t(b);
}

std::string text_of(Bytes bytes, std::size_t begin, std::size_t end) {
    end = std::min(end, bytes.size());
    // Clamped against the already clamped end, so begin never exceeds it and a range past the
    // bytes becomes empty text.
    begin = std::min(begin, end);
    const auto part = bytes.subspan(begin, end - begin);
    return hvx_core::utf8::lossy(std::string_view(reinterpret_cast<const char*>(part.data()), part.size()));
}

std::string hex_words(Bytes bytes) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        if (at) out += ' ';
        out += hvx_core::hex::spaced(bytes.subspan(at, std::min<std::size_t>(2, bytes.size() - at)), "");
    }
    return out;
}

}  // namespace halvex::demo::decode
