#include <hvx_core/unicode_text.hpp>

#include <hvx_core/ascii.hpp>

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace hvx_core::unicode {
namespace {

// The code point starting at byte `i` and the byte after it; a byte that does not begin a
// well-formed sequence is one code point of its own that is not white space.
struct Step {
    UChar32 c;
    std::int32_t next;
};

Step step(std::string_view text, std::int32_t i) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    UChar32 c = 0;
    U8_NEXT(s, i, std::int32_t(text.size()), c);
    return {c, i};
}

bool space_at(std::string_view text, std::int32_t i, std::int32_t& next) {
    const Step s = step(text, i);
    next = s.next;
    return s.c >= 0 && u_isUWhiteSpace(s.c);
}

// ucasemap_utf8ToLower, ucasemap_utf8ToUpper or ucasemap_utf8FoldCase.
using CaseMapping = std::int32_t (*)(const UCaseMap*, char*, std::int32_t, const char*, std::int32_t, UErrorCode*);

std::string map_case(std::string_view text, CaseMapping mapping) {
    // Past a quarter of the 32-bit range the mapped length could no longer be counted.
    if (text.empty() || text.size() > std::size_t(INT32_MAX) / 4) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: no language-specific rules (no Turkish dotless i), as users of any locale expect.
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
    if (U_FAILURE(status)) return std::string(text);
    // Case mapping can grow a text ("İ" lower-cases, "ß" upper-cases to two characters); the first
    // try is usually enough, the second uses the length the mapper asked for.
    std::string out(text.size() + 8, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        const std::int32_t written = mapping(map.get(), out.data(), std::int32_t(out.size()), text.data(),
                                             std::int32_t(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(std::size_t(written), '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::string(text);
        out.resize(std::size_t(written));
        return out;
    }
    return std::string(text);
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string lower(std::string_view text) { return map_case(text, &ucasemap_utf8ToLower); }

std::string upper(std::string_view text) { return map_case(text, &ucasemap_utf8ToUpper); }

std::string fold(std::string_view text) {
    // Folding ASCII lower-cases A to Z and nothing else; most texts searched are ASCII.
    if (is_ascii(text)) return hvx_core::ascii::lower(text);
    return map_case(text, &ucasemap_utf8FoldCase);
}

bool folded_contains(std::string_view text, std::string_view query) {
    if (query.empty()) return true;
    if (is_ascii(text)) {
        // Compared in place rather than folded into a copy.
        const auto hit = std::search(text.begin(), text.end(), query.begin(), query.end(),
                                     [](char a, char b) { return hvx_core::ascii::to_lower(a) == b; });
        return hit != text.end();
    }
    return fold(text).find(query) != std::string::npos;
}

bool is_letter_or_digit(char32_t code_point) {
    if (code_point > 0x10FFFF) return false;
    const UChar32 c = UChar32(code_point);
    return u_isUAlphabetic(c) || (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0;
}

bool is_white_space(char32_t code_point) { return code_point <= 0x10FFFF && u_isUWhiteSpace(UChar32(code_point)); }

std::string_view trim(std::string_view text) {
    const auto size = std::int32_t(text.size());
    std::int32_t begin = 0;
    while (begin < size) {
        std::int32_t next = 0;
        if (!space_at(text, begin, next)) break;
        begin = next;
    }
    std::int32_t end = begin;  // just past the last code point that is not white space
    for (std::int32_t i = begin; i < size;) {
        std::int32_t next = 0;
        if (!space_at(text, i, next)) end = next;
        i = next;
    }
    return text.substr(std::size_t(begin), std::size_t(end - begin));
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> words;
    const auto size = std::int32_t(text.size());
    std::int32_t word = -1;
    for (std::int32_t i = 0; i < size;) {
        std::int32_t next = 0;
        const bool space = space_at(text, i, next);
        if (space && word >= 0) {
            words.push_back(text.substr(std::size_t(word), std::size_t(i - word)));
            word = -1;
        } else if (!space && word < 0) {
            word = i;
        }
        i = next;
    }
    if (word >= 0) words.push_back(text.substr(std::size_t(word)));
    return words;
}

}  // namespace hvx_core::unicode
