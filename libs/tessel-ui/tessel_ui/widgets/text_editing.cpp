#include <tessel_ui/widgets/text_editing.hpp>

#include <hvx_core/utf8.hpp>

#include <algorithm>

namespace tessel_ui::widgets {
namespace {

bool continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t next_character(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    for (++at; at < text.size() && continues(text[at]);) ++at;
    return at;
}

std::size_t previous_character(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    for (--at; at > 0 && continues(text[at]);) --at;
    return at;
}

std::size_t characters_in(std::string_view bytes) {
    return std::size_t(std::count_if(bytes.begin(), bytes.end(), [](char b) { return !continues(b); }));
}

// Words are told apart as ImGui's field tells them: by blanks and a few punctuation marks.
bool separates_words(char32_t c) {
    switch (c) {
    case U' ': case U'\t': case U'\u3000': case U',': case U';': case U'(': case U')':
    case U'{': case U'}': case U'[': case U']': case U'|':
        return true;
    default:
        return false;
    }
}

// Whether a word starts at `at`: the text's start, or a separator before a character that is none.
bool word_starts_at(std::string_view text, std::size_t at) {
    if (at == 0) return true;
    if (at >= text.size()) return false;
    std::size_t before = previous_character(text, at);
    const char32_t left = decode_at(text, before);
    std::size_t here = at;
    return separates_words(left) && !separates_words(decode_at(text, here));
}

std::size_t word_left(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    at = previous_character(text, at);
    while (at > 0 && !word_starts_at(text, at)) at = previous_character(text, at);
    return at;
}

std::size_t word_right(std::string_view text, std::size_t at) {
    at = next_character(text, at);
    while (at < text.size() && !word_starts_at(text, at)) at = next_character(text, at);
    return at;
}

// What the field takes of a pasted text: its characters as it holds them (16 bits, and bytes that
// are not UTF-8, become U+FFFD), control characters but the line feed dropped.
std::string pastable(std::string_view pasted) {
    std::string out;
    out.reserve(pasted.size());
    for (std::size_t at = 0; at < pasted.size();) {
        const hvx_core::utf8::Scalar step = hvx_core::utf8::scalar_at(pasted, at);
        at += step.length;
        const char32_t c = step.valid && step.value <= 0xFFFF ? step.value : U'\uFFFD';
        if ((c < 0x20 && c != '\n') || c == 0x7F) continue;
        hvx_core::utf8::append(out, c);
    }
    return out;
}

}  // namespace

void TextEditing::reset(std::string_view text) {
    lines_ = TextLines(text);
    widths_.clear();
    forget();
}

void TextEditing::replace_text(std::string_view text) {
    lines_ = TextLines(text);
    widths_.clear();
    undo_.clear();
    redo_.clear();
    clamp(text);
}

void TextEditing::forget() {
    caret_ = anchor_ = 0;
    has_preferred_x_ = false;
    undo_.clear();
    redo_.clear();
}

void TextEditing::begin(std::string_view text) { started_with_.assign(text); }

void TextEditing::clamp(std::string_view text) {
    const auto inside = [&](std::size_t at) {
        at = std::min(at, text.size());
        while (at > 0 && at < text.size() && continues(text[at])) --at;
        return at;
    };
    caret_ = inside(caret_);
    anchor_ = inside(anchor_);
}

double TextEditing::caret_x(std::string_view text) {
    return widths_.x_of(text, lines_.start_of(text, caret_line(text)), caret_);
}

std::size_t TextEditing::vertical(std::string_view text, std::size_t from, bool down, std::size_t rows) {
    std::size_t line = lines_.line_of(text, from);
    const double goal = has_preferred_x_ ? preferred_x_ : widths_.x_of(text, lines_.start_of(text, line), from);
    for (std::size_t row = 0; row < rows; ++row) {
        if (down ? line >= lines_.line_feeds() : line == 0) break;
        line = down ? line + 1 : line - 1;
        from = widths_.offset_at(text, lines_.start_of(text, line), goal, Landing::Before);
        has_preferred_x_ = true;
        preferred_x_ = goal;
    }
    return from;
}

void TextEditing::move(std::string_view text, CaretMove move, bool select, std::size_t rows) {
    const bool backwards = move == CaretMove::Left || move == CaretMove::WordLeft || move == CaretMove::Up ||
                           move == CaretMove::LineStart || move == CaretMove::LineEnd;
    if (!select && has_selection()) {
        // A move without Shift first collapses the selection to its start or end; a move by one
        // character or word goes no further.
        caret_ = anchor_ = backwards ? selection_start() : selection_end();
        if (move == CaretMove::Left || move == CaretMove::Right || move == CaretMove::WordLeft || move == CaretMove::WordRight) {
            has_preferred_x_ = false;
            return;
        }
    }
    std::size_t to = caret_;
    switch (move) {
    case CaretMove::Left: to = previous_character(text, caret_); break;
    case CaretMove::Right: to = next_character(text, caret_); break;
    case CaretMove::WordLeft: to = word_left(text, caret_); break;
    case CaretMove::WordRight: to = word_right(text, caret_); break;
    case CaretMove::Up: to = vertical(text, caret_, false, rows); break;
    case CaretMove::Down: to = vertical(text, caret_, true, rows); break;
    case CaretMove::LineStart: to = lines_.start_of(text, lines_.line_of(text, caret_)); break;
    case CaretMove::LineEnd: to = std::min(text.size(), text.find('\n', caret_)); break;
    case CaretMove::TextStart: to = 0; break;
    case CaretMove::TextEnd: to = text.size(); break;
    }
    if (move != CaretMove::Up && move != CaretMove::Down) has_preferred_x_ = false;
    caret_ = to;
    if (!select) anchor_ = caret_;
}

void TextEditing::press(std::string_view text, std::ptrdiff_t line, double x, bool extend) {
    std::size_t at = 0;
    if (line > std::ptrdiff_t(lines_.line_feeds())) at = text.size();
    else if (line >= 0) at = widths_.offset_at(text, lines_.start_of(text, std::size_t(line)), x, Landing::Nearest);
    caret_ = at;
    if (!extend) {
        anchor_ = at;
        has_preferred_x_ = false;
    }
}

void TextEditing::select_all(std::string_view text) {
    anchor_ = 0;
    caret_ = text.size();
    has_preferred_x_ = false;
}

std::string TextEditing::replace(std::string& text, std::size_t at, std::size_t count, std::string_view with) {
    std::string removed = text.substr(at, count);
    text.replace(at, count, with);
    lines_.patch(text, at, removed, with.size());
    widths_.patch(at, count, with.size());
    caret_ = anchor_ = at + with.size();
    has_preferred_x_ = false;
    return removed;
}

// Steps are dropped as ImGui's field drops them: the oldest beyond 99 steps or 999 characters put
// aside, and every one when a single step would put aside more.
void TextEditing::remember(Step step) {
    redo_.clear();
    if (step.characters > undo_characters) {
        undo_.clear();
        return;
    }
    const auto kept = [&] {
        std::size_t n = 0;
        for (const Step& s : undo_) n += s.characters;
        return n;
    };
    while (!undo_.empty() && (undo_.size() >= undo_steps || kept() + step.characters > undo_characters)) undo_.pop_front();
    undo_.push_back(std::move(step));
}

bool TextEditing::delete_selection(std::string& text) {
    if (!has_selection()) return false;
    const std::size_t at = selection_start();
    std::string removed = replace(text, at, selection_end() - at, {});
    const std::size_t characters = characters_in(removed);
    remember({at, std::move(removed), 0, characters});
    return true;
}

bool TextEditing::insert(std::string& text, std::string_view bytes) {
    const std::size_t at = caret_;
    replace(text, at, 0, bytes);
    remember({at, {}, bytes.size(), 0});
    return true;
}

bool TextEditing::type(std::string& text, std::u32string_view characters) {
    bool changed = false;
    for (const char32_t c : characters) {
        // ImGui's field drops control characters but the line feed, and the private use area
        // (where some platforms send keys that are no characters).
        if ((c < 0x20 && c != '\n') || c == 0x7F || (c >= 0xE000 && c <= 0xF8FF)) continue;
        std::string bytes;
        hvx_core::utf8::append(bytes, c > 0xFFFF ? U'\uFFFD' : c);
        changed |= delete_selection(text);
        changed |= insert(text, bytes);
    }
    return changed;
}

bool TextEditing::paste(std::string& text, std::string_view pasted) {
    const std::string bytes = pastable(pasted);
    if (bytes.empty()) return false;
    delete_selection(text);
    return insert(text, bytes);
}

bool TextEditing::erase(std::string& text, bool forward, bool word) {
    if (!has_selection() && word) {
        caret_ = forward ? word_right(text, caret_) : word_left(text, caret_);
    } else if (!has_selection()) {
        if (forward ? caret_ >= text.size() : caret_ == 0) return false;
        caret_ = forward ? next_character(text, caret_) : previous_character(text, caret_);
    }
    return delete_selection(text);
}

bool TextEditing::cut(std::string& text) { return delete_selection(text); }

bool TextEditing::step_back(std::string& text, std::deque<Step>& from, std::deque<Step>& to) {
    if (from.empty()) return false;
    Step step = std::move(from.back());
    from.pop_back();
    const std::size_t put_back = step.removed.size();
    std::string taken = replace(text, step.at, step.inserted, step.removed);
    const std::size_t characters = characters_in(taken);
    to.push_back({step.at, std::move(taken), put_back, characters});
    caret_ = anchor_ = step.at + put_back;
    return true;
}

bool TextEditing::undo(std::string& text) { return step_back(text, undo_, redo_); }
bool TextEditing::redo(std::string& text) { return step_back(text, redo_, undo_); }

bool TextEditing::revert(std::string& text) {
    if (text == started_with_) return false;
    std::string removed = replace(text, 0, text.size(), started_with_);
    const std::size_t characters = characters_in(removed);
    remember({0, std::move(removed), started_with_.size(), characters});
    return true;
}

}  // namespace tessel_ui::widgets
