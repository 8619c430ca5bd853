#include <mqtt_core/text.hpp>

#include <hvx_core/utf8.hpp>

namespace mqtt_core::text {
namespace {

struct Step {
    char32_t value;
    std::size_t length;  // bytes consumed: the scalar, or the maximal ill-formed subpart
    bool valid;
};

// Well-formed UTF-8 byte sequences, Unicode §3.9 Table 3-7: the lead byte fixes the count of
// continuation bytes and the range allowed for the first of them.
Step step_at(std::span<const std::uint8_t> s, std::size_t i) {
    const std::uint8_t c = s[i];
    if (c < 0x80) return {c, 1, true};
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    char32_t v = 0;
    if (c >= 0xC2 && c <= 0xDF) need = 1, v = c & 0x1F;
    else if (c == 0xE0) need = 2, lo = 0xA0, v = c & 0x0F;
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) need = 2, v = c & 0x0F;
    else if (c == 0xED) need = 2, hi = 0x9F, v = c & 0x0F;
    else if (c == 0xF0) need = 3, lo = 0x90, v = c & 0x07;
    else if (c >= 0xF1 && c <= 0xF3) need = 3, v = c & 0x07;
    else if (c == 0xF4) need = 3, hi = 0x8F, v = c & 0x07;
    else return {0, 1, false};
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return {0, k, false};
        const std::uint8_t b = s[i + k];
        const std::uint8_t first_lo = k == 1 ? lo : 0x80, first_hi = k == 1 ? hi : 0xBF;
        if (b < first_lo || b > first_hi) return {0, k, false};
        v = v << 6 | (b & 0x3F);
    }
    return {v, need + 1, true};
}

}  // namespace

Scalar decode_at(std::span<const std::uint8_t> bytes, std::size_t i) {
    if (i >= bytes.size()) return {};
    Step s = step_at(bytes, i);
    return s.valid ? Scalar{s.value, s.length} : Scalar{};
}

std::string lossy_utf8(std::span<const std::uint8_t> bytes) {
    return hvx_core::utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace mqtt_core::text
