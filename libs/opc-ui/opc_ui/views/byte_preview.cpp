/*
 * Shortens bytes to hex pairs and adds the total only when some are left out: with `max` 4, four
 * bytes stay whole and five end in "… (5 bytes)".
 */
#include <opc_ui/views/byte_preview.hpp>

#include <opc_ui/views/view_texts.hpp>

#include <fmt/format.h>

namespace opc_ui::views {

std::string hex_preview(std::span<const std::uint8_t> bytes, std::size_t max) {
    if (bytes.size() <= max) return hex_pairs(bytes);
    return fmt::format("{} \u2026 ({} bytes)", hex_pairs(bytes.first(max)), bytes.size());
}

}  // namespace opc_ui::views
