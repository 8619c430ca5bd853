// A notice row in a page's scrolling body: an icon in the accent colour of its kind, a strong title,
// the text, and a line under it; the optional link sits at the right, or under the text when the
// row is narrower than 480.
#pragma once

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace mqtt_ui::views {

enum class NoticeKind : std::uint8_t { Information = 0, Warning = 1, Error = 2 };

// True when the link was clicked. Banners with equal links in one page tell them apart by `key`;
// `tinted` fills a warning or an error with a wash of its colour.
bool notice_banner(tessel_ui::Ui& ui, NoticeKind kind, std::string_view title, std::string_view text,
                   std::optional<std::string_view> link = std::nullopt, std::uint64_t key = 0, bool tinted = false);

}  // namespace mqtt_ui::views
