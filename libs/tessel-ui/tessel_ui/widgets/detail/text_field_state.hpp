// What a multi-line text field keeps between frames (its editing, the text's revision, its child
// window, the caret's blink and sideways scroll), and where it draws its text in a frame. Only the
// library's sources include this header.
#pragma once

#include <tessel_ui/widgets/text_editing.hpp>

#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tessel_ui::widgets::detail {

// The caret blinks as ImGui's does: shown 0.8 s of every 1.2 s, and steadily for 0.3 s after it moved.
inline constexpr float blink_period = 1.2f;
inline constexpr float blink_shown = 0.8f;
inline constexpr float blink_rest = -0.3f;

// What a field keeps between frames: its editing (the text's lines, caret, selection, undo), the
// text's revision where it has one, the caret's blink and the sideways scroll.
struct TextFieldState {
    TextEditing editing;
    std::optional<std::uint64_t> revision;
    bool editor_keeps = true;  // whether the text may be changed; decided as an edit starts
    bool edited_before = false;  // releasing the scroll bar of a field edited before goes on editing it
    bool lines_patched = false;  // by edits since the text's fingerprint was taken
    bool all_selected_by_mouse = false;  // a double click selected all: the press drags nothing until released
    bool follow_caret = false;  // the view scrolls to the caret at the end of the frame
    float blink = blink_rest;
    double scroll_x = 0;  // while edited, points of a long line scrolled out on the left
    // The font the widths were measured in: another one (or the atlas built again) measures anew.
    const ImFont* font = nullptr;
    float font_size = 0;
    std::uint64_t font_generation = 0;
};

// Where the text is drawn this frame: the pen's left end and the top of line 0 (rounded as
// ImGui rounds its text), the unrounded top the selection is drawn from, and the lines shown.
struct TextPlace {
    float left;
    float top;
    float unrounded_top;
    float line_height;
    std::size_t lines;
};

}  // namespace tessel_ui::widgets::detail
