// What a typed value becomes before it is written to one register: the words, the exact RTU frame
// of the request and the raw integer the words hold, or the one sentence that says why it cannot
// be written. Used by the inspector's write entry and the write dialog alike. Pure: the same
// register, unit and text always give the same result, so callers may cache it.
#pragma once

#include <mb_core/map.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::views {

struct ParsedWrite {
    std::vector<std::uint16_t> words;  // in the order they go on the wire (word order applied)
    std::vector<std::uint8_t> frame;   // unit id, PDU, CRC-16/MODBUS low byte first
    double value = 0;                  // the engineering value typed
    std::int64_t raw = 0;              // the words read back as the register's type (a float's bit pattern)
    std::uint8_t function = 6;         // 5, 6 or 16
    friend bool operator==(const ParsedWrite&, const ParsedWrite&) = default;
};

// The typed number: trimmed, an optional sign, digits with an optional point and exponent. A comma
// is taken only as a thousands separator between groups of exactly three digits before the point
// ("1,234.5"); any other comma ("1,5", a decimal comma) makes the text not a number, so that a
// value is never written ten or a thousand times too large. None for anything else, and for
// infinities and NaN.
std::optional<double> parse_typed_number(std::string_view text);

// Checks `text` against the register's limits and access and the unit's range, encodes it with the
// register's type, scale, offset and word order, and builds the request (FC05 for coils, FC06 for
// one word, FC16 for more) and its RTU frame for `unit`.
std::expected<ParsedWrite, std::string> parse_write_value(const mb_core::Register& reg, std::uint8_t unit,
                                                          std::string_view text);

}  // namespace mb_ui::views
