#include <opc_core/base64.hpp>

#include <array>

namespace opc_core::base64 {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> symbol_values = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}();

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(group >> shift) & 0x3F];
    }
    if (std::size_t left = bytes.size() - i; left > 0) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16 | (left == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
        out += alphabet[(group >> 18) & 0x3F];
        out += alphabet[(group >> 12) & 0x3F];
        out += left == 2 ? alphabet[(group >> 6) & 0x3F] : '=';
        out += '=';
    }
    return out;
}

std::expected<std::vector<std::uint8_t>, DecodeError> decode(std::string_view text) {
    const std::size_t n = text.size();
    // Padding may only end the text: count it first so that a "=" elsewhere is a bad symbol.
    std::size_t padding = 0;
    while (padding < n && text[n - 1 - padding] == '=') ++padding;
    const std::size_t data_len = n - padding;
    for (std::size_t i = 0; i < data_len; ++i)
        if (symbol_values[static_cast<unsigned char>(text[i])] < 0) return std::unexpected(DecodeError{Fault::BadSymbol, i});
    if (n % 4 != 0) return std::unexpected(DecodeError{Fault::BadLength, n});
    if (padding > 2) return std::unexpected(DecodeError{Fault::BadPadding, n});

    std::vector<std::uint8_t> out;
    out.reserve(n / 4 * 3);
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (std::size_t i = 0; i < data_len; ++i) {
        bits = bits << 6 | static_cast<std::uint32_t>(symbol_values[static_cast<unsigned char>(text[i])]);
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> bit_count));
            bits &= (1u << bit_count) - 1;
        }
    }
    // With one or two "=" the last symbol carries 4 or 2 bits that no encoder sets.
    if (padding > 0 && bits != 0) return std::unexpected(DecodeError{Fault::BadLastSymbol, data_len - 1});
    return out;
}

}  // namespace opc_core::base64
