// Small Unicode helpers of the codec: scalar decoding, lossy UTF-8 and the White_Space property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mqtt_core::text {

// The scalar value at `i` and the length of its well-formed sequence, or length 0 when the bytes there
// do not start one (no overlong forms, surrogates or values past U+10FFFF).
struct Scalar {
    char32_t value = 0;
    std::size_t length = 0;
};
Scalar decode_at(std::span<const std::uint8_t> bytes, std::size_t i);

// Whether the bytes are well-formed UTF-8, in the sense of `decode_at`. Runs of ASCII, what most
// payloads are, are passed eight bytes at a time.
bool valid_utf8(std::span<const std::uint8_t> bytes);

// The bytes as UTF-8 text with each maximal ill-formed subsequence replaced by one U+FFFD
// (Unicode §3.9, "U+FFFD Substitution of Maximal Subparts").
std::string lossy_utf8(std::span<const std::uint8_t> bytes);

// The Unicode White_Space property (PropList.txt): 25 code points.
bool is_white_space(char32_t c);

inline std::span<const std::uint8_t> as_bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The bytes seen as characters, without a check or a copy.
inline std::string_view as_chars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace mqtt_core::text
