#include <mqtt_ui/topics/json_verdict.hpp>

#include <mqtt_ui/views/value_texts.hpp>

#include <hvx_core/json_tree.hpp>

#include <algorithm>
#include <iterator>

namespace mqtt_ui::topics {
namespace {

enum class Expect : std::uint8_t { Value, ValueOrClose, Key, KeyOrClose, Colon, CommaOrClose, End };

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_number_byte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// A string, number or literal as the form's JSON reader reads it on its own: the reader's verdict
// on a token does not depend on what stands around it.
bool reader_takes(std::string_view token) { return hvx_core::json::parse_tree(token, views::json_max_depth).has_value(); }

// What nearly every number of a payload is: an integer of up to 18 digits, which fits 64 bits.
bool short_integer(std::string_view token) {
    if (token.starts_with('-')) token.remove_prefix(1);
    if (token.empty() || token.size() > 18 || (token[0] == '0' && token.size() > 1)) return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

JsonVerdict::JsonVerdict(std::string_view text) { read(text, Note{}, {}, 0, 0, false, 0); }

void JsonVerdict::update(std::string_view text, const TextEdit& edit) {
    // The bytes that made an invalid text invalid are all before the edit.
    if (!valid_ && edit.start >= seen_) return;
    // What was read up to a note not past the edit's start is unchanged.
    const auto after = std::upper_bound(notes_.begin(), notes_.end(), edit.start,
                                        [](std::size_t at, const Note& note) { return at < note.at; });
    const Note from = after == notes_.begin() ? Note{} : *std::prev(after);
    const std::vector<Note> earlier(std::make_move_iterator(after), std::make_move_iterator(notes_.end()));
    notes_.erase(after, notes_.end());
    const auto shift = std::ptrdiff_t(edit.inserted) - std::ptrdiff_t(edit.removed);
    read(text, from, earlier, shift, edit.start + edit.inserted, valid_, seen_);
}

void JsonVerdict::read(std::string_view text, Note from, const std::vector<Note>& earlier, std::ptrdiff_t shift,
                       std::size_t edit_end, bool earlier_valid, std::size_t earlier_seen) {
    const std::size_t n = text.size();
    std::string open = std::move(from.open);
    std::size_t i = from.at;
    Expect expect = open.empty() ? Expect::Value : open.back() == '{' ? Expect::Key : Expect::Value;
    std::size_t last_note = from.at;
    const auto fail = [&](std::size_t upto) {
        valid_ = false;
        seen_ = std::min(upto, n + 1);
    };
    // Whether the reading before the edit noted this place, past the edit and in the same nesting:
    // then it goes on as that one did.
    const auto meets_earlier = [&] {
        if (i - 1 < edit_end) return false;
        const auto at = std::size_t(std::ptrdiff_t(i) - shift);
        const auto found =
            std::lower_bound(earlier.begin(), earlier.end(), at, [](const Note& note, std::size_t a) { return note.at < a; });
        if (found == earlier.end() || found->at != at || found->open != open) return false;
        for (auto note = found; note != earlier.end(); ++note)
            notes_.push_back({std::size_t(std::ptrdiff_t(note->at) + shift), note->open});
        valid_ = earlier_valid;
        seen_ = std::size_t(std::ptrdiff_t(earlier_seen) + shift);
        return true;
    };
    const auto close = [&] {
        ++i;
        open.pop_back();
        expect = open.empty() ? Expect::End : Expect::CommaOrClose;
    };
    for (;;) {
        while (i < n && is_space(text[i])) ++i;
        if (i == n) {
            valid_ = expect == Expect::End;
            seen_ = n + 1;
            return;
        }
        const char c = text[i];
        switch (expect) {
        case Expect::End: return fail(i + 1);
        case Expect::Colon:
            if (c != ':') return fail(i + 1);
            ++i;
            expect = Expect::Value;
            continue;
        case Expect::CommaOrClose:
            if (c == ',') {
                ++i;
                expect = open.back() == '{' ? Expect::Key : Expect::Value;
                if (meets_earlier()) return;
                if (i - last_note >= note_every) {
                    notes_.push_back({i, open});
                    last_note = i;
                }
                continue;
            }
            if (c != (open.back() == '{' ? '}' : ']')) return fail(i + 1);
            close();
            continue;
        case Expect::KeyOrClose:
            if (c == '}') {
                close();
                continue;
            }
            [[fallthrough]];
        case Expect::Key:
            if (c != '"') return fail(i + 1);
            break;
        case Expect::ValueOrClose:
            if (c == ']') {
                close();
                continue;
            }
            [[fallthrough]];
        case Expect::Value:
            if (c == '{' || c == '[') {
                if (open.size() >= views::json_max_depth) return fail(i + 1);
                open.push_back(c);
                ++i;
                expect = c == '{' ? Expect::KeyOrClose : Expect::ValueOrClose;
                continue;
            }
            // Only an object or an array goes out as JSON.
            if (open.empty()) return fail(i + 1);
            break;
        }
        // A string (a key, when a key is expected), a number or a literal.
        std::size_t end = i;
        bool plain = true;
        if (c == '"') {
            for (end = i + 1; end < n && text[end] != '"';) {
                const auto b = static_cast<unsigned char>(text[end]);
                plain = plain && b >= 0x20 && b < 0x80 && b != '\\';
                end += b == '\\' ? 2 : 1;
            }
            if (end >= n) return fail(n + 1);
            ++end;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            while (end < n && is_number_byte(text[end])) ++end;
            plain = short_integer(text.substr(i, end - i));
        } else {
            const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : c == 'n' ? "null" : "";
            if (word.empty() || text.substr(i, word.size()) != word) return fail(i + word.size() + 1);
            end = i + word.size();
        }
        if (!plain && !reader_takes(text.substr(i, end - i))) return fail(end + 1);
        i = end;
        expect = expect == Expect::Key || expect == Expect::KeyOrClose ? Expect::Colon : Expect::CommaOrClose;
    }
}

}  // namespace mqtt_ui::topics
