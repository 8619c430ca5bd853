// The five sections of the connection dialog's navigation, in their order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace opc_ui::connection_dialog {

enum class Section : std::uint8_t { General = 0, Endpoint = 1, Identity = 2, Safety = 3, Advanced = 4 };

inline constexpr std::array<std::string_view, 5> section_titles = {"General", "Endpoint", "Identity", "Safety",
                                                                   "Advanced"};

constexpr std::string_view section_title(Section section) {
    return section_titles[static_cast<std::size_t>(section)];
}

}  // namespace opc_ui::connection_dialog
