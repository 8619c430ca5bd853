// The tokens of a map file's JSON text for colouring in the page's JSON view: object keys (a
// string followed, after blanks, by ":"), other strings, numbers, words (true, false, null),
// punctuation and blanks. Every byte of the text belongs to exactly one span, in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mb_ui::map_editor {

enum class JsonToken : std::uint8_t { Key, String, Number, Word, Punctuation, Blank };

struct JsonSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    JsonToken token = JsonToken::Blank;
    friend bool operator==(const JsonSpan&, const JsonSpan&) = default;
};

std::vector<JsonSpan> json_spans(std::string_view text);

}  // namespace mb_ui::map_editor
