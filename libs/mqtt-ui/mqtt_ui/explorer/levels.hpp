// The level texts of the explorer's topic tree, each with the nodes that carry it, so that a filter
// tests each distinct text once rather than every node: a million topics of a plant repeat a few
// thousand level names (tag names, cell and line numbers). A needle that extends the last one
// asked for (one more character typed) tests only the texts that held the last one, and the texts
// added since. The texts are scanned in one block (text_block.hpp), not where the tree keeps them.
#pragma once

#include <mqtt_ui/topics/text_block.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mqtt_ui::explorer {

class LevelIndex {
public:
    // `level` must stay where it is while the index lives (the tree's own copy of the text).
    void add(std::string_view level, std::uint32_t node);
    void clear();

    // The nodes whose level, case-folded, holds `needle` (trimmed and case-folded, not empty), text
    // by text.
    template <class Visit>
    void for_each_match(std::string_view needle, Visit&& visit) {
        for (const std::uint32_t text : matching_texts(needle))
            for (const std::uint32_t node : nodes_[text]) visit(node);
    }
    std::size_t text_count() const { return nodes_.size(); }
    // Texts tested by the last `for_each_match` (for the tests).
    std::size_t last_tested() const { return last_tested_; }

private:
    const std::vector<std::uint32_t>& matching_texts(std::string_view needle);

    topics::TextBlock texts_{topics::TextBlock::Case::Kept};        // each distinct text once, case-folded
    std::vector<std::vector<std::uint32_t>> nodes_;  // by text: the nodes that carry it
    std::unordered_map<std::string_view, std::uint32_t> by_text_;
    // The last needle, the texts that held it and how many texts there were then.
    std::string needle_;
    std::vector<std::uint32_t> hits_;
    std::size_t tested_until_ = 0;
    std::size_t last_tested_ = 0;
};

}  // namespace mqtt_ui::explorer
