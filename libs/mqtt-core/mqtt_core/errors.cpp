/*
 * Turns framing and encoding errors into one-line texts, and hexadecimal text into bytes. The two
 * `fmt` methods read nothing but the stored error. The hexadecimal reader strips prefixes, then
 * separators, then pairs up the remaining digits; a failure at any point gives no value, never a
 * partial list.
 */
#include <mqtt_core/errors.hpp>

#include <fmt/format.h>

namespace mqtt_core {

std::string FrameError::fmt() const {
    if (const auto* big = std::get_if<PacketTooLarge>(&error))
        return fmt::format("the packet is {} bytes, above the Maximum Packet Size of {}", big->size, big->max);
    return "Remaining Length has more than 4 bytes (Malformed Packet)";
}

std::string EncodeError::fmt() const {
    switch (kind) {
        case Kind::TooLong:
            return fmt::format("{} is {} bytes: a UTF-8 String or Binary Data holds at most 65,535", name, length);
        case Kind::PacketTooLarge:
            return fmt::format(
                "the packet would be {} bytes after the fixed header: Remaining Length holds at most 268,435,455",
                length);
        case Kind::ValueTooLarge:
            return fmt::format("{} is above 268,435,455, the largest Variable Byte Integer", name);
    }
    // Reached only if `kind` holds a number outside the enum.
    return {};
}

namespace {

// One left-to-right pass, like a plain replace: removing "0x" from "00xx" leaves "0x".
std::string remove_all(std::string s, std::string_view what) {
    // `at` stays put after an erase because the rest of the text moves into its place, so "0x0x"
    // vanishes completely.
    for (std::size_t at = 0; (at = s.find(what, at)) != std::string::npos;) s.erase(at, what.size());
    return s;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> parse_hex_bytes(std::string_view text) {
    // Removal happens in two plain passes, so "10x20" loses its "0x" and becomes "120".
    std::string s = remove_all(remove_all(std::string(text), "0x"), "0X");
    std::string digits;
    digits.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\t': case '\n': case '\f': case '\r': case ' ': case ',': case '-': case ':': break;
            default: digits += c;
        }
    }
    // Separators do not delimit bytes: "1 23 4" has four digits and gives 12 34, while "1 2 3" is
    // refused. Empty text passes and gives an empty list.
    if (digits.size() % 2) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        int hi = hex_digit(digits[i]), lo = hex_digit(digits[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "AF" gives 10 << 4 | 15 = 175.
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return out;
}

}  // namespace mqtt_core
