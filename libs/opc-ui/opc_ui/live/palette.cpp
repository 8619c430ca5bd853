#include <opc_ui/live/palette.hpp>

#include <opc_ui/connection_dialog/form.hpp>

#include <charconv>

namespace opc_ui::store {

namespace {

std::uint8_t hex_byte(std::string_view two) {
    unsigned value = 0;
    std::from_chars(two.data(), two.data() + two.size(), value, 16);
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::uint32_t palette_color(std::string_view text) {
    // The form's palette holds only "#rrggbb" texts, and falls back to its grey itself.
    const std::string_view colour = connection_dialog::palette_color(text);
    return rgba(hex_byte(colour.substr(1, 2)), hex_byte(colour.substr(3, 2)), hex_byte(colour.substr(5, 2)));
}

}  // namespace opc_ui::store
