// The sizes the Modbus pages share that the toolkit's theme has no metric for: the header strip
// above a page's table, pane or diff (its height, the room before its first text and after its last
// button). A page's own sizes stay in that page.
#pragma once

namespace mb_ui::views {

inline constexpr float header_height = 34;
inline constexpr float header_start = 12;
inline constexpr float header_end = 10;

}  // namespace mb_ui::views
