#include <hvx_core/initials.hpp>

#include <hvx_core/unicode_text.hpp>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <optional>

namespace hvx_core::initials {
namespace {

bool alphanumeric(UChar32 c) {
    if (c < 0) return false;  // a byte that is not well-formed UTF-8 separates words
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    switch (u_charType(c)) {
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER: return true;
        default: return false;
    }
}

// Each word as the byte ranges of its characters, so callers can take a prefix of whole characters.
struct Word {
    std::string_view text;
    std::vector<std::size_t> starts;  // byte offset of each character inside `text`, plus text.size()

    std::string_view first(std::size_t count) const {
        std::size_t n = std::min(count, starts.size() - 1);
        return text.substr(0, starts[n]);
    }
};

std::vector<Word> words_of(std::string_view name) {
    std::vector<Word> words;
    const auto* s = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(name.size(), INT32_MAX));
    std::int32_t i = 0;
    std::optional<std::int32_t> word_start;
    std::vector<std::size_t> starts;
    auto close_word = [&](std::int32_t end) {
        if (!word_start) return;
        std::size_t begin = std::size_t(*word_start);
        for (auto& offset : starts) offset -= begin;
        starts.push_back(std::size_t(end) - begin);
        words.push_back(Word{name.substr(begin, std::size_t(end) - begin), std::move(starts)});
        starts.clear();
        word_start.reset();
    };
    while (i < length) {
        std::int32_t at = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (alphanumeric(c)) {
            if (!word_start) word_start = at;
            starts.push_back(std::size_t(at));
        } else {
            close_word(at);
        }
    }
    close_word(length);
    return words;
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

std::string initials_of(const std::vector<Word>& words) {
    if (words.empty()) return "?";
    if (words.size() == 1) return unicode::upper(words[0].first(2));
    std::string pair(words[0].first(1));
    pair += words[1].first(1);
    return unicode::upper(pair);
}

}  // namespace

std::string initials(std::string_view name) { return initials_of(words_of(name)); }

std::vector<std::string> candidates(std::string_view name) {
    auto words = words_of(name);
    std::vector<std::string> list{initials_of(words)};
    if (!words.empty()) {
        std::string first = unicode::upper(words[0].first(2));
        if (character_count(first) == 2 && first != list.front()) list.push_back(std::move(first));
    }
    if (words.size() >= 2) {
        std::string second = unicode::upper(words[1].first(2));
        if (character_count(second) == 2 && std::find(list.begin(), list.end(), second) == list.end())
            list.push_back(std::move(second));
    }
    return list;
}

}  // namespace hvx_core::initials
