// The keys and typed characters of a frame as ImGui's multi-line field takes them, applied to a
// text field being edited. Only the library's sources include this header.
#pragma once

#include <tessel_ui/widgets/detail/text_field_state.hpp>

#include <string>

namespace tessel_ui::widgets::detail {

// What the keys of a frame did to the field being edited: changed its text, or ended the edit.
struct KeyOutcome {
    bool changed = false;
    bool leave = false;
};

// The keys as ImGui's multi-line field takes them (Linux shortcuts): the caret moves, the text
// changes, the field is left. Page Up and Down scroll `scroll_y` by the page they move.
KeyOutcome take_keys(std::string& text, TextFieldState& field, bool editable, ImGuiWindow& child, ImVec2 size, float& scroll_y);
// The characters typed this frame, as ImGui queued them.
std::u32string typed_characters();

}  // namespace tessel_ui::widgets::detail
