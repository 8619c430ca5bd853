/*
 * Converts serial line settings to and from their short text. parse splits the text at white
 * space, checks an optional leading baud number, then reads the last token character by character;
 * a failure at any step returns the trimmed text as the error. fmt writes the format back without
 * the baud rate, so that has to be kept separately.
 */
#include <mb_core/line_settings.hpp>

#include <hvx_core/unicode_text.hpp>

#include <charconv>
#include <fmt/format.h>

namespace mb_core {
namespace {

// A positive whole number that fits 32 bits: decimal digits with an optional leading "+".
bool positive_u32(std::string_view token) {
    // std::from_chars does not accept a leading plus, so one is removed; a second one fails the
    // digit test.
    if (token.starts_with('+')) token.remove_prefix(1);
    if (token.empty() || token.find_first_not_of("0123456789") != std::string_view::npos) return false;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // A number such as 4294967296 sets ec to out of range, and 0 fails the last test.
    return ec == std::errc{} && end == token.data() + token.size() && value > 0;
}

}  // namespace

std::string LineFormatError::message() const {
    return fmt::format("\"{}\" is not a line format such as 8N1 or 8E1", text);
}

std::expected<LineSettings, LineFormatError> LineSettings::parse(std::uint32_t default_baud, std::string_view text) {
    const auto refuse = [&] { return std::unexpected(LineFormatError{std::string(hvx_core::unicode::trim(text))}); };
    const auto tokens = hvx_core::unicode::split_white_space(text);
    if (tokens.empty() || tokens.size() > 2) return refuse();
    if (tokens.size() == 2 && !positive_u32(tokens[0])) return refuse();
    const std::string_view format = tokens.back();
    if (format.size() != 3) return refuse();

    LineSettings line;
    line.baud = default_baud;
    if (format[0] < '5' || format[0] > '8') return refuse();
    line.data_bits = static_cast<std::uint8_t>(format[0] - '0');
    switch (format[1]) {
        case 'N': case 'n': line.parity = Parity::None; break;
        case 'E': case 'e': line.parity = Parity::Even; break;
        case 'O': case 'o': line.parity = Parity::Odd; break;
        default: return refuse();
    }
    if (format[2] != '1' && format[2] != '2') return refuse();
    line.stop_bits = static_cast<std::uint8_t>(format[2] - '0');
    return line;
}

std::string LineSettings::fmt() const {
    const char letter = parity == Parity::None ? 'N' : parity == Parity::Even ? 'E' : 'O';
    // The leading :: is needed because plain fmt here would name this member function and not the
    // library's namespace.
    return ::fmt::format("{}{}{}", data_bits, letter, stop_bits);
}

}  // namespace mb_core
