/*
 * Turns a flag byte into readable names by walking a table in order, so the table alone decides
 * which bits are shown and in what sequence.
 */
#include <opc_ui/value_entry/flag_texts.hpp>

namespace opc_ui::value_entry {

std::string bit_names(std::uint8_t flags, std::span<const FlagName> table) {
    std::string out;
    for (const FlagName& entry : table) {
        if ((flags & (1u << (entry.bit % 8))) == 0) continue;
        if (!out.empty()) out += ", ";
        out += entry.name;
    }
    return out.empty() ? "none" : out;
}

std::string access_level_names(std::uint8_t access_level) { return bit_names(access_level, access_level_flags); }

}  // namespace opc_ui::value_entry
