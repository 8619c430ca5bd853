// Texts lower-cased as the topic searches compare them, end to end in one block of memory, each
// ended by a NUL (which no topic holds): finding every text that holds a needle is one scan of the
// block instead of a visit to each text where it lies. ASCII texts are lower-cased byte by byte,
// the others by the Unicode rules, as the searches lower-case a topic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::proto {

class TextBlock {
public:
    void clear();
    // Appends a text; its number is the count of texts before it.
    std::uint32_t add(std::string_view text);
    std::size_t size() const { return starts_.size(); }

    // The numbers of the texts from `first` on that hold `needle` (lower-cased), ascending.
    std::vector<std::uint32_t> holding(std::string_view needle, std::uint32_t first = 0) const;
    // Whether text `i` holds `needle`.
    bool holds(std::uint32_t i, std::string_view needle) const;

private:
    std::string_view text(std::uint32_t i) const;

    std::string block_;
    std::vector<std::size_t> starts_;  // where each text starts in `block_`
};

}  // namespace mqtt_ui::proto
