/*
 * Appends formatted text to a string the caller owns; nothing already in it is cleared.
 */
#include <mb_ui/decoder/view_utils.hpp>

#include <mb_core/value.hpp>

#include <cmath>

namespace mb_ui::views {

void push_address_range(std::uint16_t first, std::uint16_t count, mb_core::RegisterKind table,
                        mb_core::Notation notation, std::string& out) {
    out += mb_core::format_address(first, table, notation);
    if (count < 2) return;
    // The cast wraps past 65535, which leaves last below first: 65530 with count 10 gives 65539,
    // wraps to 3 and is then set to 65535.
    auto last = static_cast<std::uint16_t>(first + count - 1);
    if (last < first) last = 0xFFFF;
    out += "\u2013";
    out += mb_core::format_address(last, table, notation);
}

namespace sim {

void push_number(std::string& out, double value) {
    unsigned decimals = 1;
    // Examples: 4 takes 0 decimals, 4.5 takes 2 and 12.5 takes 1.
    if (std::isfinite(value)) decimals = value == std::trunc(value) ? 0 : std::fabs(value) < 10 ? 2 : 1;
    const std::string text = mb_core::value::format_decimal(value, decimals);
    for (char c : text) {
        if (c == '-') out += "\u2212";
        else out += c;
    }
}

}  // namespace sim
}  // namespace mb_ui::views
