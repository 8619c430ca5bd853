// The sizes the window's bars share: one row height for every chip, button and the search field in
// them, one icon size, and how far the active connection's colour reaches into the top bar. The
// toolkit's theme has no metric for a bar's row, so the bars name theirs here.
#pragma once

namespace halvex::frame::bar_metrics {

inline constexpr float slot_height = 28;
inline constexpr float half_slot = slot_height / 2;
inline constexpr float glyph_size = 14;
inline constexpr float tint_length = 360;

}  // namespace halvex::frame::bar_metrics
