/*
 * Converts typed text to 16-bit register words and lays out a frame's bytes as coloured
 * hexadecimal text. parse_words applies parse_word to each text in order, while highlight_job
 * works on bytes alone.
 */
#include <mb_ui/writes/frame_bytes.hpp>

#include <hvx_core/unicode_text.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace mb_ui::writes {

std::optional<std::uint16_t> parse_word(std::string_view typed) {
    std::string_view text = hvx_core::unicode::trim(typed);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::string_view digits = text.substr(2);
        // from_chars accepts no leading plus, so it is removed here. A minus fails by itself
        // because the target is unsigned.
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        if (digits.empty()) return std::nullopt;
        std::uint32_t v = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
        // from_chars stops at the first character it cannot use, so the end pointer must be
        // compared to reject text such as "0x1G".
        if (ec != std::errc() || ptr != digits.data() + digits.size() || v > 0xFFFF) return std::nullopt;
        return static_cast<std::uint16_t>(v);
    }
    if (text.empty()) return std::nullopt;
    const bool plus = text.front() == '+';
    if (plus) text.remove_prefix(1);
    // Without the second test "+-5" would lose its plus and be read as -5.
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    std::int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || v < -32768 || v > 65535) return std::nullopt;
    // -1 becomes 65535 and -32768 becomes 32768.
    return static_cast<std::uint16_t>(v < 0 ? v + 65536 : v);
}

std::optional<std::vector<std::uint16_t>> parse_words(std::span<const std::string> texts) {
    std::vector<std::uint16_t> words;
    words.reserve(texts.size());
    for (const auto& t : texts) {
        auto w = parse_word(t);
        if (!w) return std::nullopt;
        words.push_back(*w);
    }
    return words;
}

tessel_ui::TextJob highlight_job(std::span<const std::uint8_t> bytes, const tessel_ui::theme::Colours& c, float size) {
    using tessel_ui::Colour;
    const Colour unit_colour = c.dark ? Colour::rgb(0xc77dbb) : Colour::rgb(0x871094);
    const Colour function_colour = c.dark ? Colour::rgb(0xcf8e6d) : Colour::rgb(0x0033b3);
    const tessel_ui::FontId font = tessel_ui::FontId::monospace(size);
    tessel_ui::TextJob job;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Adding to i instead of subtracting from the size avoids underflow. Of 8 bytes, 6 and 7
        // are marked; of 3, bytes 1 and 2, so the muted colour replaces the function code's.
        const bool crc = bytes.size() >= 3 && i + 2 >= bytes.size();
        auto format = tessel_ui::TextFormat::simple(font, i == 0 ? unit_colour : i == 1 ? function_colour : c.text_secondary);
        if (crc) {
            format.colour = c.text_muted;
            format.underline = {1, c.text_muted.multiply(0.7f)};
        }
        job.append(fmt::format("{:02X}", bytes[i]), i == 0 ? 0 : 6, format);
    }
    return job;
}

}  // namespace mb_ui::writes
