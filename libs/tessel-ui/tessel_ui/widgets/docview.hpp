// Text documents as the editors and inspectors show them: a YAML text cut into tokens, tokens turned
// into a coloured text job, and a bar of notes (checks, hints, warnings, errors) about a document.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessel_ui::widgets::docview {

// Kinds 0 to 6 have a meaning; 7 to 14 only carry a colour for tokenizers of other languages.
enum class TokenKind : std::uint8_t {
    Key = 0,
    String = 1,
    Number = 2,
    Keyword = 3,
    Punctuation = 4,
    Comment = 5,
    Plain = 6,
    Secondary = 7,
    Function = 8,
    String2 = 9,
    Key2 = 10,
    Keyword2 = 11,
    Number2 = 12,
    Good = 13,
    Muted = 14,
};

struct Token {
    std::size_t start = 0;   // byte offsets into the document
    std::size_t end = 0;
    TokenKind kind = TokenKind::Plain;
    friend bool operator==(const Token&, const Token&) = default;
};

enum class NoteKind : std::uint8_t { Fine = 0, Hint = 1, Warning = 2, Error = 3 };

struct Note {
    std::string text;
    NoteKind kind = NoteKind::Fine;
};

// The colour of a token kind in the theme (kinds past 14: the text colour).
Colour token_colour(const theme::Colours& colours, TokenKind kind);

// The tokens of a YAML text, line by line, in document order.
std::vector<Token> yaml_tokens(std::string_view text);

// A text job without wrapping: the tokens' text in their kinds' colours, the rest in `text`. Tokens
// that overlap one already used, run backwards or cut a character are skipped.
TextJob highlight(std::string_view text, std::span<const Token> tokens, FontId font, std::optional<float> line_height,
                  const theme::Colours& colours);

// The notes in a wrapping row with an icon each; nothing (and no space) for an empty list.
void notes_bar(Ui& ui, std::span<const Note> notes);

// The number of fine notes and of hints.
std::pair<std::size_t, std::size_t> count_kinds(std::span<const Note> notes);

}  // namespace tessel_ui::widgets::docview
