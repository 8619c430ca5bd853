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

std::size_t shown_bytes(std::string_view text) {
    // An empty text may have no buffer, and memchr takes none even for no bytes.
    const void* nul = text.empty() ? nullptr : std::memchr(text.data(), '\0', text.size());
    return nul ? std::size_t(static_cast<const char*>(nul) - text.data()) : text.size();
}

}  // namespace

TextLines::TextLines(std::string_view text) : size_(text.size()), fingerprint_(fingerprint_of(text)), shown_(shown_bytes(text)) {
    kept_.push_back({0, 0});
    keep_starts(text.substr(0, shown_), 0, shown_ + 1);
    count_lines(text.substr(0, shown_));
}

// Keeps the starts of the lines after kept start `from_kept` that begin before byte `until`, by
// the rule the class keeps them by, in the places after it. Over a whole text (`until` past its
// end) it also counts the text's line feeds.
void TextLines::keep_starts(std::string_view shown, std::size_t from_kept, std::size_t until) {
    std::vector<Kept> found;
    Kept last = kept_[from_kept];
    std::size_t line = last.line + 1;
    for (std::size_t at = shown.find('\n', last.start); at != std::string_view::npos && at + 1 < until;
         at = shown.find('\n', at + 1), ++line)
        if (line % kept_every == 0 || at + 1 - last.start >= kept_bytes) {
            last = {line, at + 1};
            found.push_back(last);
        }
    if (from_kept == 0 && until > shown.size()) line_feeds_ = line - 1;
    kept_.insert(kept_.begin() + std::ptrdiff_t(from_kept + 1), found.begin(), found.end());
}

void TextLines::count_lines(std::string_view shown) {
    count_ = !shown.empty() && shown.back() == '\n' ? line_feeds_ : line_feeds_ + 1;
}

bool TextLines::made_of(std::string_view text) const {
    return fingerprinted_ && text.size() == size_ && fingerprint_of(text) == fingerprint_;
}

void TextLines::adopt(std::string_view text) {
    fingerprint_ = fingerprint_of(text);
    fingerprinted_ = true;
}

std::string_view TextLines::from_line(std::string_view text, std::size_t i) const {
    return text.substr(0, shown_).substr(start_of(text, i));
}

std::size_t TextLines::start_of(std::string_view text, std::size_t i) const {
    const std::string_view shown = text.substr(0, shown_);
    const auto after = std::upper_bound(kept_.begin(), kept_.end(), i, [](std::size_t n, const Kept& k) { return n < k.line; });
    const Kept& before = *std::prev(after);
    std::size_t start = before.start;
    for (std::size_t n = before.line; n < i; ++n) start = shown.find('\n', start) + 1;
    return start;
}

std::size_t TextLines::line_of(std::string_view text, std::size_t offset) const {
    const std::string_view shown = text.substr(0, shown_);
    offset = std::min(offset, shown.size());
    const auto after = std::upper_bound(kept_.begin(), kept_.end(), offset, [](std::size_t o, const Kept& k) { return o < k.start; });
    const Kept& before = *std::prev(after);
    // A long line's next one is always kept: no line feed lies between them, nor after the last.
    if (after == kept_.end() ? before.line == line_feeds_ : after->line == before.line + 1) return before.line;
    // Only up to the offset: the line it is on may run on for megabytes.
    const std::string_view up_to = shown.substr(0, offset);
    std::size_t line = before.line;
    for (std::size_t at = up_to.find('\n', before.start); at != std::string_view::npos; at = up_to.find('\n', at + 1)) ++line;
    return line;
}

void TextLines::patch(std::string_view text, std::size_t at, std::string_view removed, std::size_t inserted) {
    const std::string_view added = text.substr(at, inserted);
    // A text with a NUL is shown only up to it, and never edited: found again whole.
    if (shown_ != size_ || added.find('\0') != std::string_view::npos) {
        *this = TextLines(text);
        fingerprinted_ = false;
        return;
    }
    fingerprinted_ = false;
    size_ = shown_ = text.size();
    const std::ptrdiff_t bytes = std::ptrdiff_t(inserted) - std::ptrdiff_t(removed.size());
    // The kept starts up to the edit stay; those whose line feed went are dropped; those after it
    // move with the bytes.
    const auto first_after = std::upper_bound(kept_.begin(), kept_.end(), at, [](std::size_t o, const Kept& k) { return o < k.start; });
    const std::size_t before = std::size_t(first_after - kept_.begin()) - 1;
    const auto beyond = std::upper_bound(first_after, kept_.end(), at + removed.size(), [](std::size_t o, const Kept& k) { return o < k.start; });
    // A long stretch pasted into one line makes it long: the line after it is then kept too.
    const bool lines_moved = removed.find('\n') != std::string_view::npos || added.find('\n') != std::string_view::npos ||
                             inserted >= kept_bytes;
    if (!lines_moved) {
        for (auto k = beyond; k != kept_.end(); ++k) k->start = std::size_t(std::ptrdiff_t(k->start) + bytes);
        count_lines(text);
        return;
    }
    const auto feeds = [](std::string_view s) { return std::size_t(std::count(s.begin(), s.end(), '\n')); };
    const std::ptrdiff_t lines = std::ptrdiff_t(feeds(added)) - std::ptrdiff_t(feeds(removed));
    kept_.erase(first_after, beyond);
    for (std::size_t k = before + 1; k < kept_.size(); ++k) {
        kept_[k].start = std::size_t(std::ptrdiff_t(kept_[k].start) + bytes);
        kept_[k].line = std::size_t(std::ptrdiff_t(kept_[k].line) + lines);
    }
    const std::size_t until = before + 1 < kept_.size() ? kept_[before + 1].start : text.size() + 1;
    line_feeds_ = std::size_t(std::ptrdiff_t(line_feeds_) + lines);
    keep_starts(text, before, until);
    count_lines(text);
}

}  // namespace tessel_ui::widgets
