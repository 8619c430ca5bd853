// The block of lower-cased texts the topic searches scan. See text_block.hpp.
#include <mqtt_ui/text_block.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/unicode_text.hpp>

#include <algorithm>
#include <functional>

namespace mqtt_ui::proto {

void TextBlock::clear() {
    block_.clear();
    starts_.clear();
}

std::uint32_t TextBlock::add(std::string_view text) {
    starts_.push_back(block_.size());
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (const char c : text) block_ += hvx_core::ascii::to_lower(c);
    } else {
        block_ += hvx_core::unicode::lower(text);
    }
    block_ += '\0';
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
    for (;;) {
        const auto hit = std::search(from, block_.end(), searcher);
        if (hit == block_.end()) break;
        const auto at = static_cast<std::size_t>(hit - block_.begin());
        // The text the hit lies in (the needle holds no NUL, so it does not cross into the next);
        // the scan goes on after that text.
        const auto i = static_cast<std::uint32_t>(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin() - 1);
        out.push_back(i);
        if (i + 1 >= starts_.size()) break;
        from = block_.begin() + static_cast<std::ptrdiff_t>(starts_[i + 1]);
    }
    return out;
}

}  // namespace mqtt_ui::proto
