// Texts lower-cased as the topic searches compare them (or kept as they are), end to end in one
// block of memory, each ended by a NUL (which no topic holds): finding every text that holds a
// needle, or that an MQTT filter matches, is one scan of the block instead of a visit to each text
// where it lies. ASCII texts are lower-cased byte by byte, the others by the Unicode rules, as the
// searches lower-case a topic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::topics {

class TextBlock {
public:
    enum class Case : std::uint8_t { Lowered, Kept };
    explicit TextBlock(Case kept = Case::Lowered) : case_(kept) {}

    void clear();
    // Appends a text; its number is the count of texts before it.
    std::uint32_t add(std::string_view text);
    std::size_t size() const { return starts_.size(); }

    // The numbers of the texts from `first` on that hold `needle` (lower-cased for a lowered
    // block), ascending.
    std::vector<std::uint32_t> holding(std::string_view needle, std::uint32_t first = 0) const;
    // Whether text `i` holds `needle`.
    bool holds(std::uint32_t i, std::string_view needle) const;
    // The numbers of the texts, ascending, that the valid MQTT filter `filter` matches level by
    // level (as the block holds them: a lowered block is for a lower-cased filter). Only the texts
    // holding the filter's longest plain level, with the slashes around it, are matched; a filter
    // of only "+" and "#" levels is matched by each text's count of levels and its first byte.
    std::vector<std::uint32_t> matching(std::string_view filter) const;
    // Text `i` as the block holds it.
    std::string_view text(std::uint32_t i) const;

private:
    // The number of the text the block's byte `at` lies in, `hint` or a later one.
    std::uint32_t text_at(std::size_t at, std::uint32_t hint) const;

    Case case_;

    std::string block_;
    std::vector<std::size_t> starts_;  // where each text starts in `block_`
    std::vector<std::uint16_t> levels_;  // each text's count of "/"-separated levels, at most 65,535
};

}  // namespace mqtt_ui::topics
