/*
 * Keeps the tab list, the active index and the queue of closed keys in step, and walks a tag list
 * one match at a time. Closing by connection goes through `close_tab`, so both ways of closing
 * queue the key and adjust the index.
 */
#include "model/tabs.hpp"

#include <algorithm>

namespace halvex::model {

void TabStrip::open_tab(halvex::TabKey key, bool activate) {
    auto match = std::find_if(tabs.begin(), tabs.end(), [&](const Tab& tab) { return tab.key == key; });
    std::size_t index = 0;
    if (match != tabs.end()) {
        if (key.hint) match->key.hint = std::move(key.hint);
        index = std::size_t(match - tabs.begin());
    } else {
        // The counter is raised first, so a strip starting at 0 hands out 1 as its first id.
        tabs.push_back(Tab{std::move(key), ++next_tab_id});
        index = tabs.size() - 1;
    }
    if (activate || !active_tab) active_tab = index;
}

void TabStrip::close_tab(std::size_t index) {
    if (index >= tabs.size()) return;
    closed_tabs.push_back(std::move(tabs[index].key));
    tabs.erase(tabs.begin() + std::ptrdiff_t(index));
    if (tabs.empty()) {
        active_tab.reset();
    } else if (active_tab && (*active_tab > index || *active_tab == tabs.size())) {
        // With three tabs and index 2 active, closing 0 or 2 gives 1. Closing the active tab 0
        // keeps 0, which now names its right neighbour.
        --*active_tab;
    }
}

void TabStrip::close_tabs_of(std::string_view connection) {
    for (std::size_t index = 0; index < tabs.size();) {
        // After a removal the next tab sits at the same index, so only a kept tab advances it.
        if (tabs[index].key.target == connection) close_tab(index);
        else ++index;
    }
}

const project::ProjectTag* TagFilter::next() {
    while (!rest_.empty()) {
        const project::ProjectTag& tag = rest_.front();
        rest_ = rest_.subspan(1);
        if (!filter_on_ || search_.empty()) return &tag;
        if (contains_ascii_lowered(tag.label, search_) || contains_ascii_lowered(tag.eu, search_)) return &tag;
    }
    return nullptr;
}

bool contains_ascii_lowered(std::string_view text, std::string_view needle) {
    // Without this an empty text would not contain an empty needle, as the search would return its
    // end.
    if (needle.empty()) return true;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                             [&](char a, char b) { return lower(a) == b; });
    return found != text.end();
}

}  // namespace halvex::model
