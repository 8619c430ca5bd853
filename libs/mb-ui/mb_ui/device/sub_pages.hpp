// The device page's sub-pages, and their names in a tab key's hint and in MB_UI_DEVICE_VIEW.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mb_ui::device {

enum class Page : std::uint8_t { Registers, Chart, Traffic, BlockWrite };

inline constexpr std::array<std::string_view, 4> device_page_names{"registers", "chart", "traffic", "block"};

constexpr std::string_view device_page_name(Page page) { return device_page_names[std::size_t(page)]; }

constexpr std::optional<Page> device_page_named(std::string_view name) {
    for (std::size_t i = 0; i < device_page_names.size(); ++i)
        if (name == device_page_names[i]) return Page(i);
    return std::nullopt;
}

}  // namespace mb_ui::device
