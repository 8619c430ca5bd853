#include <tessel_ui/widgets/text_lines.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace tessel_ui::widgets {
namespace {

// Four independent multiply-xor lanes over eight-byte words: as fast as memory hands the text over.
std::uint64_t fingerprint_of(std::string_view text) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t lane[4] = {1, 2, 3, 4};
    const char* p = text.data();
    std::size_t i = 0;
    for (; i + 32 <= text.size(); i += 32)
        for (int l = 0; l < 4; ++l) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + i + 8 * l, 8);
            lane[l] = (lane[l] ^ word) * k;
            lane[l] ^= lane[l] >> 29;
        }
    std::uint64_t h = lane[0] ^ lane[1] * 3 ^ lane[2] * 5 ^ lane[3] * 7 ^ text.size();
    for (; i < text.size(); ++i) h = (h ^ static_cast<unsigned char>(p[i])) * k;
    return h ^ h >> 31;
}

}  // namespace

TextLines::TextLines(std::string_view text) : size_(text.size()), fingerprint_(fingerprint_of(text)) {
    // An empty text may have no buffer, and memchr takes none even for no bytes.
    const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    shown_ = nul ? std::size_t(static_cast<const char*>(nul) - text.data()) : text.size();
    const std::string_view shown = text.substr(0, shown_);
    kept_.push_back({0, 0});
    std::size_t lines = 1;
    for (std::size_t at = shown.find('\n'); at != std::string_view::npos; at = shown.find('\n', at + 1)) {
        if (lines % kept_every == 0 || at + 1 - kept_.back().start >= kept_bytes) kept_.push_back({lines, at + 1});
        ++lines;
    }
    count_ = shown_ > 0 && shown.back() == '\n' ? lines - 1 : lines;
}

bool TextLines::made_of(std::string_view text) const {
    return text.size() == size_ && fingerprint_of(text) == fingerprint_;
}

std::string_view TextLines::from_line(std::string_view text, std::size_t i) const {
    const std::string_view shown = text.substr(0, shown_);
    const auto after = std::upper_bound(kept_.begin(), kept_.end(), i, [](std::size_t n, const Kept& k) { return n < k.line; });
    const Kept& before = *std::prev(after);
    std::size_t start = before.start;
    for (std::size_t n = before.line; n < i; ++n) start = shown.find('\n', start) + 1;
    return shown.substr(start);
}

}  // namespace tessel_ui::widgets
