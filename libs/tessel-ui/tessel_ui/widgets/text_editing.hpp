// What editing a multi-line text does, with no drawing in it: the caller's text edited in place,
// the caret and the selection's anchor as byte offsets on character boundaries, the x that moves
// up and down keep, moves by character, word, line, page and text, typing, erasing, pasting,
// undo and redo in the steps ImGui's field takes (one a character typed, at most 99 kept), and the
// text as the edit started, which Escape gives back. The text's lines and widths are patched
// around every edit, so nothing reads a text of megabytes through for a key.
#pragma once

#include <tessel_ui/widgets/text_lines.hpp>
#include <tessel_ui/widgets/text_widths.hpp>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace tessel_ui::widgets {

enum class CaretMove : unsigned char { Left, Right, WordLeft, WordRight, Up, Down, LineStart, LineEnd, TextStart, TextEnd };

class TextEditing {
public:
    // A text to edit from its start: its lines found, nothing to undo.
    void reset(std::string_view text);
    // A text its owner put in place of the one being edited: its lines found, the caret and the
    // selection kept within it, nothing to undo.
    void replace_text(std::string_view text);
    // The caret back at the start, nothing to undo (the lines kept).
    void forget();
    // The edit starts: the text it can go back to is taken.
    void begin(std::string_view text);
    // The caret and selection kept within `text` and on its characters' boundaries, in case its
    // owner changed it since.
    void clamp(std::string_view text);

    const TextLines& lines() const { return lines_; }
    TextLines& lines() { return lines_; }
    LineWidths& widths() { return widths_; }

    std::size_t caret() const { return caret_; }
    bool has_selection() const { return anchor_ != caret_; }
    std::size_t selection_start() const { return std::min(anchor_, caret_); }
    std::size_t selection_end() const { return std::max(anchor_, caret_); }
    std::string_view selected(std::string_view text) const { return text.substr(selection_start(), selection_end() - selection_start()); }
    // The line the caret is on, and its x on that line.
    std::size_t caret_line(std::string_view text) const { return lines_.line_of(text, caret_); }
    double caret_x(std::string_view text);

    // Moves the caret (`select`: the selection follows it). Up and Down go `rows` lines.
    void move(std::string_view text, CaretMove move, bool select, std::size_t rows = 1);
    // A press on line `line` at `x`: the caret there; `extend`: the selection reaches there.
    void press(std::string_view text, std::ptrdiff_t line, double x, bool extend);
    void select_all(std::string_view text);
    void clear_selection() { anchor_ = caret_; }

    // Edits; each returns whether the text changed. Characters are typed one undo step each.
    bool type(std::string& text, std::u32string_view characters);
    bool paste(std::string& text, std::string_view pasted);
    bool erase(std::string& text, bool forward, bool word);
    bool cut(std::string& text);
    bool undo(std::string& text);
    bool redo(std::string& text);
    bool revert(std::string& text);

    static constexpr std::size_t undo_steps = 99;
    static constexpr std::size_t undo_characters = 999;

private:
    // One step to undo or redo: at `at`, `removed` is put back in place of `inserted` bytes.
    struct Step {
        std::size_t at;
        std::string removed;
        std::size_t inserted;
        std::size_t characters;  // in `removed`
    };
    // Replaces `count` bytes at `at` with `with`, patching lines and widths; the caret after it.
    // Returns the bytes it removed.
    std::string replace(std::string& text, std::size_t at, std::size_t count, std::string_view with);
    void remember(Step step);
    bool delete_selection(std::string& text);
    bool insert(std::string& text, std::string_view bytes);
    bool step_back(std::string& text, std::deque<Step>& from, std::deque<Step>& to);
    std::size_t vertical(std::string_view text, std::size_t from, bool down, std::size_t rows);

    TextLines lines_;
    LineWidths widths_;
    std::string started_with_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    bool has_preferred_x_ = false;
    double preferred_x_ = 0;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
};

}  // namespace tessel_ui::widgets
