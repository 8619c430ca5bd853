// Serial line settings and their short text form "8E1": data bits, parity letter, stop bits.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace mb_core {

enum class Parity : std::uint8_t { None, Even, Odd };

// A line format text that is not like "8N1": the text, trimmed, for the dialog to show.
struct LineFormatError {
    std::string text;
    std::string message() const;
    friend bool operator==(const LineFormatError&, const LineFormatError&) = default;
};

struct LineSettings {
    std::uint32_t baud = 19200;
    std::uint8_t data_bits = 8;
    Parity parity = Parity::Even;
    std::uint8_t stop_bits = 1;

    // "8E1", or "19200 8E1": the format alone or after a positive baud number. The baud rate of the
    // result is always `default_baud`; a leading number is only checked.
    static std::expected<LineSettings, LineFormatError> parse(std::uint32_t default_baud, std::string_view text);

    // The short text form, "8E1".
    std::string fmt() const;

    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

}  // namespace mb_core
