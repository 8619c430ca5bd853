// Unicode-aware text helpers: full case mapping, and white space by the Unicode White_Space
// property (what users type between words in any script, no-break space included). The program's
// one ICU case mapper, with the root locale's rules, so that a search or a comparison behaves the
// same whatever language the desktop is set to; hvx_core/ascii.hpp folds only A to Z, for keywords.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hvx_core::unicode {

// Full Unicode lower-casing without language-specific rules ("İ" gives "i̇", a final "Σ" gives
// "ς"). Bytes that are not well-formed UTF-8 are kept as they are.
std::string lower(std::string_view text);

// Full Unicode upper-casing without language-specific rules ("ß" gives "SS", so a text may grow;
// "i" gives "I"). Bytes that are not well-formed UTF-8 are kept as they are.
std::string upper(std::string_view text);

// Full Unicode case folding (the default folding of CaseFolding.txt: "ß" and "SS" both give "ss",
// "Σ", "σ" and "ς" all give "σ"), for comparing texts without regard to case. Bytes that are not
// well-formed UTF-8 are kept as they are.
std::string fold(std::string_view text);

// Whether `text`, case-folded, contains `query` as one run; `query` is already folded (a search
// text). An empty query is contained in every text.
bool folded_contains(std::string_view text, std::string_view query);

// True for letters (the Alphabetic property) and numbers (general category N) of any script.
bool is_letter_or_digit(char32_t code_point);

// True for the code points of the Unicode White_Space property.
bool is_white_space(char32_t code_point);

// `text` without leading and trailing white space.
std::string_view trim(std::string_view text);

// The words of `text`: the runs between white space (runs of white space count as one separator);
// none for empty or blank text.
std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace hvx_core::unicode
