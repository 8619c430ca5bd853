#include <hvx_core/utf8.hpp>

#include <cstdint>

namespace hvx_core::utf8 {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 when the bytes there are not one.
std::size_t sequence_length(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || len > s.size() - i) return 0;
    std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (cc & 0x3Fu);
    }
    static constexpr std::uint32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

bool valid(std::string_view text) { return !first_invalid(text); }

std::optional<std::size_t> first_invalid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = sequence_length(text, i);
        if (len == 0) return i;
        i += len;
    }
    return std::nullopt;
}

std::string_view take_scalars(std::string_view text, std::size_t max_scalars) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < max_scalars && i < text.size(); ++n) {
        std::size_t len = sequence_length(text, i);
        i += len == 0 ? 1 : len;
    }
    return text.substr(0, i);
}

}  // namespace hvx_core::utf8
