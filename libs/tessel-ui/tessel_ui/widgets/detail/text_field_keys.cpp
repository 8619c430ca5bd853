/*
 * Applies one frame's key presses to the `TextEditing` in the field's kept state and, separately,
 * collects the characters typed in that frame, which `take_keys` does not insert itself. The keys
 * form one chain of branches, so a frame carries out one key action at most. Results leave by
 * several ways: the returned outcome, the text itself, `scroll_y`, the child window's scroll and
 * the caret fields of the kept state.
 */
#include <tessel_ui/widgets/detail/text_field_keys.hpp>

#include <algorithm>

namespace tessel_ui::widgets::detail {

namespace {

// `KeyMap` turns ImGui's key name into the backend's index. `IsKeyPressed` repeats by default, so
// a held arrow or Backspace goes on acting.
bool key(ImGuiKey k) { return ImGui::IsKeyPressed(GImGui->IO.KeyMap[k]); }

}  // namespace

KeyOutcome take_keys(std::string& text, TextFieldState& kept, bool editable, ImGuiWindow& child, ImVec2 size, float& scroll_y) {
    ImGuiContext& g = *GImGui;
    const ImGuiIO& io = g.IO;
    TextEditing& e = kept.editing;
    KeyOutcome out;
    // Whole rows in the height less one padding: 100 high with padding 3 and font size 13 gives 97
    // / 13, so 7. The minimum of 1 keeps the page keys moving in a very low field.
    const auto rows = std::size_t(std::max(int((size.y - g.Style.FramePadding.y) / g.FontSize), 1));
    const bool shift = io.KeyShift;
    const bool ctrl = io.KeyCtrl;
    // These compare the whole modifier set, so Ctrl+Shift+Z is not taken for undo. `shift` and
    // `ctrl` ignore the other modifiers, which lets Ctrl+Shift+Left select by word.
    const bool shortcut = io.KeyMods == ImGuiKeyModFlags_Ctrl;
    const bool shift_only = io.KeyMods == ImGuiKeyModFlags_Shift;
    const bool is_cut = ((shortcut && key(ImGuiKey_X)) || (shift_only && key(ImGuiKey_Delete))) && editable && e.has_selection();
    const bool is_copy = ((shortcut && key(ImGuiKey_C)) || (shortcut && key(ImGuiKey_Insert))) && e.has_selection();
    const bool is_paste = ((shortcut && key(ImGuiKey_V)) || (shift_only && key(ImGuiKey_Insert))) && editable;
    const bool is_undo = shortcut && key(ImGuiKey_Z) && editable;
    const bool is_redo = ((shortcut && key(ImGuiKey_Y)) || (io.KeyMods == (ImGuiKeyModFlags_Ctrl | ImGuiKeyModFlags_Shift) && key(ImGuiKey_Z))) && editable;
    bool acted = true;
    if (key(ImGuiKey_LeftArrow)) e.move(text, ctrl ? CaretMove::WordLeft : CaretMove::Left, shift);
    else if (key(ImGuiKey_RightArrow)) e.move(text, ctrl ? CaretMove::WordRight : CaretMove::Right, shift);
    else if (key(ImGuiKey_UpArrow) && ctrl) {
        // Only the view moves here. Were `acted` left true, the view would be sent back to the
        // caret.
        ImGui::SetScrollY(&child, std::max(child.Scroll.y - g.FontSize, 0.0f));
        acted = false;
    } else if (key(ImGuiKey_UpArrow)) e.move(text, CaretMove::Up, shift);
    else if (key(ImGuiKey_DownArrow) && ctrl) {
        ImGui::SetScrollY(&child, std::min(child.Scroll.y + g.FontSize, child.ScrollMax.y));
        acted = false;
    } else if (key(ImGuiKey_DownArrow)) e.move(text, CaretMove::Down, shift);
    else if (key(ImGuiKey_PageUp)) {
        // Caret and view move by the same number of rows; `scroll_y` is not clamped here.
        e.move(text, CaretMove::Up, shift, rows);
        scroll_y -= float(rows) * g.FontSize;
    } else if (key(ImGuiKey_PageDown)) {
        e.move(text, CaretMove::Down, shift, rows);
        scroll_y += float(rows) * g.FontSize;
    } else if (key(ImGuiKey_Home)) e.move(text, ctrl ? CaretMove::TextStart : CaretMove::LineStart, shift);
    else if (key(ImGuiKey_End)) e.move(text, ctrl ? CaretMove::TextEnd : CaretMove::LineEnd, shift);
    else if (key(ImGuiKey_Delete) && editable) out.changed = e.erase(text, true, ctrl);
    else if (key(ImGuiKey_Backspace) && editable) out.changed = e.erase(text, false, ctrl);
    else if (key(ImGuiKey_Enter) || key(ImGuiKey_KeyPadEnter)) {
        // Ctrl+Enter ends the edit; Enter starts a new line.
        if (ctrl) out.leave = true;
        else if (editable) out.changed = e.type(text, U"\n");
    } else if (key(ImGuiKey_Escape)) {
        // Escape leaves a read-only field too, but only an editable one has its text reverted.
        out.leave = true;
        if (editable) out.changed = e.revert(text);
    } else if (is_undo || is_redo) {
        out.changed = is_undo ? e.undo(text) : e.redo(text);
        e.clear_selection();
    } else if (shortcut && key(ImGuiKey_A)) e.select_all(text);
    else if (is_cut || is_copy) {
        // Copied into a string because ImGui needs a terminating null, and done before the cut
        // removes the selected text.
        ImGui::SetClipboardText(std::string(e.selected(text)).c_str());
        if (is_cut) out.changed = e.cut(text);
    } else if (is_paste) {
        if (const char* pasted = ImGui::GetClipboardText()) out.changed = e.paste(text, pasted);
    } else acted = false;
    // The negative rest value keeps the caret steadily shown until the frame times added to it
    // pass zero.
    if (acted) {
        kept.follow_caret = true;
        kept.blink = blink_rest;
    }
    return out;
}

// Returns a copy, so the result outlives ImGui's clearing of its queue.
std::u32string typed_characters() {
    const ImVector<ImWchar>& queue = GImGui->IO.InputQueueCharacters;
    return std::u32string(queue.begin(), queue.end());
}

}  // namespace tessel_ui::widgets::detail
