// The explorer tree's level texts. See explorer_levels.hpp.
#include <mqtt_ui/explorer/levels.hpp>

#include <hvx_core/unicode_text.hpp>

namespace mqtt_ui::explorer {

void LevelIndex::add(std::string_view level, std::uint32_t node) {
    // The number offered is the next free one and is used only when the text is new; `texts_` and
    // `nodes_` grow together, so it indexes both.
    const auto [at, fresh] = by_text_.try_emplace(level, static_cast<std::uint32_t>(nodes_.size()));
    if (fresh) {
        texts_.add(hvx_core::unicode::fold(level));
        nodes_.emplace_back();
    }
    nodes_[at->second].push_back(node);
}

// The needle and its hits go too, as their text numbers would otherwise point into the refilled
// index.
void LevelIndex::clear() {
    texts_.clear();
    nodes_.clear();
    by_text_.clear();
    needle_.clear();
    hits_.clear();
    tested_until_ = 0;
}

const std::vector<std::uint32_t>& LevelIndex::matching_texts(std::string_view needle) {
    std::vector<std::uint32_t> hits;
    std::uint32_t first_untested = 0;
    last_tested_ = 0;
    // A text that holds the longer needle holds every part of it, the last needle among them.
    if (!needle_.empty() && needle.find(needle_) != std::string_view::npos) {
        for (const std::uint32_t i : hits_)
            if (texts_.holds(i, needle)) hits.push_back(i);
        last_tested_ = hits_.size();
        first_untested = static_cast<std::uint32_t>(tested_until_);
    }
    // If 3 of 100 texts held "te" and 5 were added since, "temp" tests the 3 above and these 5. An
    // unrelated needle starts from 0 and tests them all.
    const std::vector<std::uint32_t> rest = texts_.holding(needle, first_untested);
    hits.insert(hits.end(), rest.begin(), rest.end());
    last_tested_ += texts_.size() - first_untested;
    needle_ = std::string(needle);
    hits_ = std::move(hits);
    tested_until_ = texts_.size();
    return hits_;
}

}  // namespace mqtt_ui::explorer
