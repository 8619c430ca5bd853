#include <tessel_ui/masked_text_wipe.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>

namespace tessel_ui {
namespace {

// Zeroes through a volatile pointer: the compiler may not drop the stores as dead.
void zero(void* data, std::size_t bytes) {
    volatile unsigned char* p = static_cast<unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) p[i] = 0;
}

// Zeroes the elements of `v` from `from` up to its capacity: bytes past its size stay allocated.
template <class T>
void zero_from(ImVector<T>& v, int from) {
    if (v.Data && from < v.Capacity) zero(v.Data + from, std::size_t(v.Capacity - from) * sizeof(T));
}

// The undo record's unused slots: between the undo entries from the bottom and the redo entries
// from the top.
void zero_unused(ImStb::StbUndoState& undo) {
    if (undo.undo_point < undo.redo_point)
        zero(undo.undo_rec + undo.undo_point,
             std::size_t(undo.redo_point - undo.undo_point) * sizeof(undo.undo_rec[0]));
    if (undo.undo_char_point < undo.redo_char_point)
        zero(undo.undo_char + undo.undo_char_point,
             std::size_t(undo.redo_char_point - undo.undo_char_point) * sizeof(undo.undo_char[0]));
}

void zero_all(ImGuiInputTextState& s) {
    zero_from(s.TextW, 0);
    zero_from(s.TextA, 0);
    zero_from(s.InitialTextA, 0);
    ImStb::StbUndoState& undo = s.Stb.undostate;
    zero(&undo, sizeof undo);
    undo.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;  // empty, as stb_textedit starts it
    undo.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
    s.CurLenW = s.CurLenA = 0;
    s.TextAIsValid = false;
    // No field owns the state now: the next edit starts afresh instead of continuing this one.
    s.ID = 0;
}

// Another field's edit began on the state: its text, the text it began with and its undo entries
// (begun afresh with the new owner) stay.
void zero_beyond_owner(ImGuiInputTextState& s) {
    zero_from(s.TextW, s.CurLenW);
    zero_from(s.TextA, s.TextAIsValid ? s.CurLenA : 0);
    zero_from(s.InitialTextA, s.InitialTextA.Size);
    zero_unused(s.Stb.undostate);
}

}  // namespace

void MaskedTextWipe::after_widgets(ImGuiContext& g) {
    if (masked_field_ == 0) return;
    ImGuiInputTextState& s = g.InputTextState;
    const bool edited = s.ID != 0 && s.ID == g.ActiveId;
    if (edited && s.ID == masked_field_) return;
    masked_field_ = 0;
    if (edited) zero_beyond_owner(s);
    else zero_all(s);
}

}  // namespace tessel_ui
