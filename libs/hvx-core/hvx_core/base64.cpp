#include <hvx_core/base64.hpp>

#include <fmt/format.h>

#include <array>

namespace hvx_core::base64 {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char pad = '=';
constexpr std::uint8_t invalid = 0xFF;

constexpr std::array<std::uint8_t, 256> decode_table = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(invalid);
    for (std::uint8_t i = 0; i < 64; ++i) table[std::uint8_t(alphabet[i])] = i;
    return table;
}();

std::unexpected<DecodeError> invalid_symbol(std::size_t offset, std::uint8_t byte) {
    return std::unexpected(DecodeError{Fault::invalid_symbol, offset, byte});
}

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += alphabet[n >> 6 & 63];
        out += alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = std::uint32_t(bytes[i]) << 16 | (rest == 2 ? std::uint32_t(bytes[i + 1]) << 8 : 0);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += rest == 2 ? alphabet[n >> 6 & 63] : pad;
        out += pad;
    }
    return out;
}

std::string DecodeError::text() const {
    switch (fault) {
    case Fault::invalid_symbol: return fmt::format("Invalid symbol {}, offset {}.", byte, offset);
    case Fault::invalid_length: return fmt::format("Invalid input length: {}", offset);
    case Fault::invalid_last_symbol: return fmt::format("Invalid last symbol {}, offset {}.", byte, offset);
    case Fault::invalid_padding: break;
    }
    return "Invalid padding";
}

// The checks run in a fixed order, so a text with several faults always reports the same one: a
// stray last byte (typically a line feed) first, then the first bad symbol of the complete quads,
// then the faults of the last quad.
std::expected<std::vector<std::uint8_t>, DecodeError> decode_detailed(std::string_view text) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    const std::size_t remainder = length % 4;

    if (remainder == 1) {
        const std::uint8_t last = in[length - 1];
        if (last != pad && decode_table[last] == invalid) return invalid_symbol(length - 1, last);
    }

    // Every quad but the last holds four symbols; the last (complete or not) may hold padding.
    std::size_t body = length - remainder;
    if (remainder == 0) body = body >= 4 ? body - 4 : 0;

    std::vector<std::uint8_t> out;
    out.reserve(length / 4 * 3 + 3);
    for (std::size_t i = 0; i < body; i += 4) {
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::uint8_t value = decode_table[in[i + k]];
            if (value == invalid) return invalid_symbol(i + k, in[i + k]);
            n = n << 6 | value;
        }
        out.push_back(std::uint8_t(n >> 16));
        out.push_back(std::uint8_t(n >> 8));
        out.push_back(std::uint8_t(n));
    }

    std::array<std::uint8_t, 4> symbols{};
    std::size_t count = 0;
    std::size_t padding = 0;
    std::size_t first_padding = 0;
    std::uint8_t last_symbol = 0;
    for (std::size_t k = 0; body + k < length; ++k) {
        const std::uint8_t byte = in[body + k];
        if (byte == pad) {
            // Padding may follow only two or three symbols of the quad.
            if (k < 2) return invalid_symbol(body + k, byte);
            if (padding == 0) first_padding = k;
            ++padding;
            continue;
        }
        if (padding > 0) return invalid_symbol(body + first_padding, pad);  // a symbol after padding
        const std::uint8_t value = decode_table[byte];
        if (value == invalid) return invalid_symbol(body + k, byte);
        symbols[count++] = value;
        last_symbol = byte;
    }

    if (length > 0 && count < 2) return std::unexpected(DecodeError{Fault::invalid_length, body + count});
    if ((padding + count) % 4 != 0) return std::unexpected(DecodeError{Fault::invalid_padding, length});

    const std::uint32_t n = std::uint32_t(symbols[0]) << 18 | std::uint32_t(symbols[1]) << 12 |
                            std::uint32_t(symbols[2]) << 6 | symbols[3];
    // Two symbols carry one byte and four spare bits, three carry two bytes and two spare bits.
    const std::uint32_t spare = count == 2 ? (n >> 12) & 0x0F : count == 3 ? (n >> 6) & 0x03 : 0;
    if (spare != 0) return std::unexpected(DecodeError{Fault::invalid_last_symbol, body + count - 1, last_symbol});

    if (count >= 2) out.push_back(std::uint8_t(n >> 16));
    if (count >= 3) out.push_back(std::uint8_t(n >> 8));
    if (count == 4) out.push_back(std::uint8_t(n));
    return out;
}

Result<std::vector<std::uint8_t>> decode(std::string_view text) {
    auto bytes = decode_detailed(text);
    if (!bytes) return fail(bytes.error().text());
    return std::move(*bytes);
}

}  // namespace hvx_core::base64
