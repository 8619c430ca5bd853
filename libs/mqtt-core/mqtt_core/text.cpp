/*
 * Passes byte spans to the shared UTF-8 routines as character views and adds a table-based
 * white-space test.
 */
#include <mqtt_core/text.hpp>

#include <hvx_core/utf8.hpp>


namespace mqtt_core::text {
Scalar decode_at(std::span<const std::uint8_t> bytes, std::size_t i) {
    if (i >= bytes.size()) return {};
    const hvx_core::utf8::Scalar s = hvx_core::utf8::scalar_at(as_chars(bytes), i);
    // An ill-formed sequence gets length 0 whatever the decoder reported, so a loop advancing by
    // length must check for 0 or it would never move on.
    return s.valid ? Scalar{s.value, s.length} : Scalar{};
}

bool valid_utf8(std::span<const std::uint8_t> bytes) { return hvx_core::utf8::valid(as_chars(bytes)); }

std::string lossy_utf8(std::span<const std::uint8_t> bytes) {
    return hvx_core::utf8::lossy(as_chars(bytes));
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
