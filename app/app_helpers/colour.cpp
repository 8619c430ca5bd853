/*
 * Turns colour texts and toast tones into opaque 0xAARRGGBB values. Both functions work on their
 * arguments and constants alone; a text that does not parse gives a default, while a toast without
 * an accent gives nullopt.
 */
#include "app_helpers/colour.hpp"

#include <tessel_ui/icons.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace halvex {

namespace icons = tessel_ui::icons;

std::uint32_t parse_hex_colour(std::string_view text) {
    if (text.size() != 7) return default_colour;
    // The min() turns "not found" into the text's length, so "#######" leaves an empty rest
    // instead of making substr() throw.
    std::string_view rest = text.substr(std::min(text.find_first_not_of('#'), text.size()));
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    if (rest.empty()) return default_colour;
    std::uint32_t value = 0;
    for (char c : rest) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = std::uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') digit = std::uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = std::uint32_t(c - 'A' + 10);
        else return default_colour;
        value = value << 4 | digit;  // at most seven digits: no overflow
    }
    // Seven digits without a "#" pass the length test, and the mask drops the topmost: "1234567"
    // gives 0xff234567.
    return 0xff000000u | (value & 0xffffffu);
}

std::optional<std::uint32_t> toast_accent(Tone kind, bool dark, std::string_view icon) {
    struct Accent {
        std::uint32_t dark, light;
    };
    // Indexed by the numeric value of Tone, so the rows must stay in the enum's order.
    static constexpr std::array<Accent, 6> accents{{{0xff959aa2, 0xff6b6f7c},
                                                    {0xff5fb865, 0xff3f8f46},
                                                    {0xffe2b45c, 0xffa36b00},
                                                    {0xffe5675f, 0xffc9372c},
                                                    {0xff5fb865, 0xff3f8f46},
                                                    {0xff7b61d1, 0xff7b61d1}}};
    if (const auto index = std::to_underlying(kind); index < accents.size())
        return dark ? accents[index].dark : accents[index].light;
    // Only a tone past the end of the table gets here; the warning glyph borrows row 2.
    if (icon == icons::alert_triangle) return dark ? accents[2].dark : accents[2].light;
    return std::nullopt;
}

}  // namespace halvex
