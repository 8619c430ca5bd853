// How a multi-line text field draws: its lines as ImGui's field draws text (only those in view,
// each only as far as it shows), the selection behind them and the caret over them. Only the
// library's sources include this header.
#pragma once

#include <tessel_ui/fonts.hpp>
#include <tessel_ui/widgets/detail/text_field_state.hpp>

#include <cstddef>
#include <string_view>

namespace tessel_ui::widgets::detail {

// The advances of the current font at its current size, as `draw_line` moves the pen.
GlyphAdvances current_advances();
// Draws the line that `from` starts with; returns the part walked.
std::string_view draw_line(ImDrawList& list, std::string_view from, float x, float y, ImU32 colour);
// Lines `first` to `last` (not included) of the text in view.
void draw_selection(ImDrawList& list, std::string_view text, TextFieldState& field, const TextPlace& at, std::size_t first,
                    std::size_t last);
void draw_lines(Fonts& fonts, FontId font, ImDrawList& list, std::string_view text, TextFieldState& field, const TextPlace& at,
                std::size_t first, std::size_t last, bool scrolled);
// The caret, blinking as ImGui's does.
void draw_caret(ImDrawList& list, std::string_view text, TextFieldState& field, const TextPlace& at);

}  // namespace tessel_ui::widgets::detail
