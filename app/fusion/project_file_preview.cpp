/*
 * Splits one line of YAML at a time into coloured byte ranges and hands that splitter to the code
 * view as its callback. Each line is judged alone, with no state carried over, so a text block
 * spanning several lines is coloured as if its lines were separate entries. The ranges follow one
 * another without gaps from the line's start to its end.
 */
#include "fusion/project_file_preview.hpp"

#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <tessel_ui/widgets/code_lines.hpp>

#include <charconv>

namespace halvex::fusion {

namespace {

using tessel_ui::widgets::docview::Token;
using tessel_ui::widgets::docview::TokenKind;

// Whether the whole of `text` reads as a 64-bit float: an optional sign, digits with an optional
// fraction and exponent, or "inf", "infinity" and "nan" in any case.
bool is_number(std::string_view text) {
    const bool plus = text.starts_with('+');
    if (plus) text.remove_prefix(1);
    // from_chars takes no "+" but does take "nan(...)", which a float's text never is.
    if (text.empty() || (plus && text.starts_with('-')) || text.find('(') != std::string_view::npos) return false;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large or too small for a double, such as 1e999, still counts. The end check
    // refuses trailing text, as in "12 # note".
    return end == text.data() + text.size() && (error == std::errc() || error == std::errc::result_out_of_range);
}

std::size_t leading_white_space(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size()) {
        const hvx_core::utf8::Scalar step = hvx_core::utf8::scalar_at(line, at);
        if (!step.valid || !hvx_core::unicode::is_white_space(step.value)) break;
        at += step.length;
    }
    return at;
}

}  // namespace

void yaml_line_tokens(std::string_view line, std::vector<Token>& out) {
    const auto add = [&](std::size_t start, std::size_t end, TokenKind kind) {
        // Empty ranges are dropped here, so the code below need not test for a missing indent or
        // value.
        if (end > start) out.push_back({start, end, kind});
    };
    // For "  - id: 12" the ranges are 0-2 plain, 2-4 punctuation, 4-6 key, 6-8 punctuation and
    // 8-10 number.
    std::size_t at = leading_white_space(line);
    add(0, at, TokenKind::Plain);
    std::string_view rest = line.substr(at);
    if (rest.starts_with('#')) return add(at, line.size(), TokenKind::Comment);
    if (rest.size() > 1 && rest.starts_with("- ")) {
        add(at, at + 2, TokenKind::Punctuation);
        at += 2;
        rest.remove_prefix(2);
    }
    const std::size_t colon = rest.find(": ");
    // The test on the key keeps "{ id: a }" and a quoted "a: b" from being split at a colon inside
    // them.
    if (colon != std::string_view::npos && rest.substr(0, colon).find_first_of("{\"") == std::string_view::npos) {
        add(at, at + colon, TokenKind::Key);
        add(at + colon, at + colon + 2, TokenKind::Punctuation);
        const std::string_view value = rest.substr(colon + 2);
        const TokenKind kind = value.starts_with('"') ? TokenKind::String
                               : is_number(value)     ? TokenKind::Number
                                                      : TokenKind::Plain;
        return add(at + colon + 2, line.size(), kind);
    }
    if (rest.ends_with(':')) {
        add(at, line.size() - 1, TokenKind::Key);
        return add(line.size() - 1, line.size(), TokenKind::Punctuation);
    }
    add(at, line.size(), TokenKind::Plain);
}

void project_file_preview(tessel_ui::Ui& ui, std::string_view text) {
    tessel_ui::widgets::code_lines(ui, "project-file-preview", text, yaml_line_tokens);
}

}  // namespace halvex::fusion
