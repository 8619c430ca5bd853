// The block of lower-cased texts the topic searches scan. See text_block.hpp.
#include <mqtt_ui/topics/text_block.hpp>

#include <mqtt_core/topic.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/unicode_text.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace mqtt_ui::topics {

void TextBlock::clear() {
    block_.clear();
    starts_.clear();
    levels_.clear();
}

namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What a text holding a topic the filter matches must hold: the filter's longest plain level, with
// the "/" before it unless it is the first level (then the text starts with it) and the "/" after
// it when the filter asks for a level after it ("a/b/#" matches "a/b" too, so "#" does not).
// Empty when the filter has no plain level.
struct Needle {
    std::string text;
    bool first = false;  // the first level's: the start of the text
};
Needle needle_of(std::string_view filter) {
    std::vector<std::string_view> levels;
    for (std::size_t from = 0;;) {
        const auto slash = filter.find('/', from);
        levels.push_back(filter.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    Needle best;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        if (levels[k] == "+" || levels[k] == "#") continue;
        std::string needle = k > 0 ? "/" : "";
        needle += levels[k];
        if (k + 1 < levels.size() && levels[k + 1] != "#") needle += '/';
        if (needle.size() > best.text.size()) best = {std::move(needle), k == 0};
    }
    return best;
}

}  // namespace

std::uint32_t TextBlock::add(std::string_view text) {
    starts_.push_back(block_.size());
    const auto levels = 1 + std::count(text.begin(), text.end(), '/');
    levels_.push_back(static_cast<std::uint16_t>(std::min<std::ptrdiff_t>(levels, UINT16_MAX)));
    if (case_ == Case::Kept) {
        block_ += text;
    } else if (is_ascii(text)) {
        for (const char c : text) block_ += hvx_core::ascii::to_lower(c);
    } else {
        block_ += hvx_core::unicode::lower(text);
    }
    block_ += '\0';
    return static_cast<std::uint32_t>(starts_.size() - 1);
}

std::vector<std::uint32_t> TextBlock::matching(std::string_view filter) const {
    std::vector<std::uint32_t> out;
    const Needle needle = needle_of(filter);
    const auto size = static_cast<std::uint32_t>(starts_.size());
    const auto matches = [&](std::uint32_t i) { return mqtt_core::topic::filter_matches(filter, text(i)); };
    if (needle.text.empty()) {
        // Only "+" and "#": a text matches by its count of levels ("#" also takes its parent, so k
        // "+" then "#" match k levels or more), unless it starts with "$", which a filter starting
        // with a wildcard never matches. Texts past the count's range are matched level by level.
        const auto plus = static_cast<std::size_t>(std::count(filter.begin(), filter.end(), '+'));
        const bool rest = filter.ends_with('#');
        for (std::uint32_t i = 0; i < size; ++i) {
            if (block_[starts_[i]] == '$') continue;
            const std::size_t levels = levels_[i];
            if (levels == UINT16_MAX ? matches(i) : rest ? levels >= plus : levels == plus) out.push_back(i);
        }
        return out;
    }
    if (needle.first) {
        // Every text's start is read: cheaper than a search for a needle that many texts hold.
        for (std::uint32_t i = 0; i < size; ++i)
            if (std::string_view(block_).substr(starts_[i]).starts_with(needle.text) && matches(i)) out.push_back(i);
        return out;
    }
    for (const std::uint32_t i : holding(needle.text))
        if (matches(i)) out.push_back(i);
    return out;
}

std::uint32_t TextBlock::text_at(std::size_t at, std::uint32_t hint) const {
    // The hits of a scan come in order and often close together: a few steps forward from the
    // last one find the text before a search over all of them would.
    auto from = starts_.begin() + hint;
    for (std::size_t step = 1; from != starts_.end(); step *= 2) {
        const auto to = starts_.end() - from > std::ptrdiff_t(step) ? from + std::ptrdiff_t(step) : starts_.end();
        if (to == starts_.end() || *to > at) return static_cast<std::uint32_t>(std::upper_bound(from, to, at) - starts_.begin() - 1);
        from = to;
    }
    return static_cast<std::uint32_t>(starts_.size() - 1);
}

std::string_view TextBlock::text(std::uint32_t i) const {
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : block_.size();
    return std::string_view(block_).substr(starts_[i], end - 1 - starts_[i]);
}

bool TextBlock::holds(std::uint32_t i, std::string_view needle) const {
    return needle.find('\0') == std::string_view::npos && text(i).find(needle) != std::string_view::npos;
}

std::vector<std::uint32_t> TextBlock::holding(std::string_view needle, std::uint32_t first) const {
    std::vector<std::uint32_t> out;
    // No text holds a NUL, and an empty needle is in every text.
    if (needle.find('\0') != std::string_view::npos || first >= starts_.size()) return out;
    if (needle.empty()) {
        for (auto i = first; i < starts_.size(); ++i) out.push_back(i);
        return out;
    }
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    auto from = block_.begin() + static_cast<std::ptrdiff_t>(starts_[first]);
    std::uint32_t next = first;  // the text `from` starts
    for (;;) {
        const auto hit = std::search(from, block_.end(), searcher);
        if (hit == block_.end()) break;
        const auto at = static_cast<std::size_t>(hit - block_.begin());
        // The text the hit lies in (the needle holds no NUL, so it does not cross into the next);
        // the scan goes on after that text.
        const std::uint32_t i = text_at(at, next);
        out.push_back(i);
        if (i + 1 >= starts_.size()) break;
        next = i + 1;
        from = block_.begin() + static_cast<std::ptrdiff_t>(starts_[i + 1]);
    }
    return out;
}

}  // namespace mqtt_ui::topics
