#include <mb_core/decoder.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

namespace mb_core::decoder {
namespace {

int nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_separator(char c) {
    switch (c) {
        case ' ': case '\t': case '\n': case '\r': case '\f':
        case ',': case '-': case ':': case ';': case '_': return true;
        default: return false;
    }
}

}  // namespace

hvx_core::Result<std::vector<std::uint8_t>> parse_hex(std::string_view text) {
    std::vector<std::uint8_t> nibbles;
    std::size_t position = 0;  // in characters
    for (std::size_t i = 0; i < text.size();) {
        ++position;
        const char c = text[i];
        if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            i += 2;
            ++position;
            continue;
        }
        if (int n = nibble(c); n >= 0) {
            nibbles.push_back(static_cast<std::uint8_t>(n));
            ++i;
            continue;
        }
        if (is_separator(c)) {
            ++i;
            continue;
        }
        const hvx_core::utf8::Scalar sc = hvx_core::utf8::scalar_at(text, i);
        const std::string shown = sc.valid ? std::string(text.substr(i, sc.length)) : std::string("?");
        return hvx_core::fail(fmt::format("Not hex: \u201C{}\u201D at position {}", shown, position));
    }
    if (nibbles.size() % 2 != 0)
        return hvx_core::fail(fmt::format("{} hex digits: odd, a nibble is missing", nibbles.size()));
    std::vector<std::uint8_t> bytes(nibbles.size() / 2);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>(nibbles[2 * k] << 4 | nibbles[2 * k + 1]);
    return bytes;
}

std::string hex_string(std::span<const std::uint8_t> bytes) { return hvx_core::hex::spaced(bytes); }

std::uint16_t be_word(std::span<const std::uint8_t> bytes) {
    const unsigned hi = bytes.size() > 0 ? bytes[0] : 0;
    const unsigned lo = bytes.size() > 1 ? bytes[1] : 0;
    return static_cast<std::uint16_t>(hi << 8 | lo);
}

}  // namespace mb_core::decoder
