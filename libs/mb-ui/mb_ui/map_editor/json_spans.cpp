/*
 * Splits JSON text into spans in one pass from left to right without checking its grammar: each
 * turn picks the token from its first character, moves `end` past the rest of it and goes on from
 * there.
 */
#include <mb_ui/map_editor/json_spans.hpp>

namespace mb_ui::map_editor {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool number_part(char c) { return digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }

// The end of the string starting at `at` (a quote): past its closing quote, or the text's end.
std::size_t string_end(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        // Steps over the escaped character, so `\"` does not close the string. A backslash at the
        // very end runs into the return below.
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return text.size();
}

}  // namespace

std::vector<JsonSpan> json_spans(std::string_view text) {
    std::vector<JsonSpan> spans;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // One byte is taken at the least, so an unexpected character passes as punctuation and the
        // loop still moves on.
        std::size_t end = i + 1;
        JsonToken token = JsonToken::Punctuation;
        if (blank(c)) {
            while (end < text.size() && blank(text[end])) ++end;
            token = JsonToken::Blank;
        } else if (c == '"') {
            end = string_end(text, i);
            std::size_t after = end;
            while (after < text.size() && blank(text[after])) ++after;
            // Looks past blanks without taking them in: they become the next span.
            token = after < text.size() && text[after] == ':' ? JsonToken::Key : JsonToken::String;
        } else if (c == '-' || digit(c)) {
            while (end < text.size() && number_part(text[end])) ++end;
            token = JsonToken::Number;
        } else if (letter(c)) {
            while (end < text.size() && letter(text[end])) ++end;
            token = JsonToken::Word;
        }
        spans.push_back({i, end, token});
        i = end;
    }
    return spans;
}

}  // namespace mb_ui::map_editor
