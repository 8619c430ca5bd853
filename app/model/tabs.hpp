// The open tabs of the shell in strip order, and the searchable tag list of the tag form.
#pragma once

#include "project/project.hpp"

#include <halvex/tab_key.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace halvex::model {

// An open tab. Its id is unique for the life of the process, so views can keep per-tab toolkit
// state apart even when a closed key is opened again.
struct Tab {
    halvex::TabKey key;
    std::uint64_t id = 0;
};

// Invariants: `active_tab` is none or a valid index into `tabs`, and none when `tabs` is empty;
// tab ids never repeat.
struct TabStrip {
    std::vector<Tab> tabs;
    std::optional<std::size_t> active_tab;
    std::uint64_t next_tab_id = 0;
    // Keys of tabs closed since the plug-ins were last told.
    std::vector<halvex::TabKey> closed_tabs;

    // Selects the first open tab whose key matches (hint ignored; the open tab takes the key's hint
    // when the key has one) or appends a new tab with the next id. The matched or new tab becomes
    // active when `activate` is set or no tab is active.
    void open_tab(halvex::TabKey key, bool activate);

    // Removes the tab at `index` (an invalid index changes nothing) and appends its key to
    // `closed_tabs`. The active index follows: none when no tab is left; one lower when it was past
    // the removed tab or would fall off the end.
    void close_tab(std::size_t index);

    // Closes every tab whose key carries this connection id, as close_tab does; an id no tab carries
    // changes nothing.
    void close_tabs_of(std::string_view connection);

    // The place of the tab with this id; none when no open tab has it.
    std::optional<std::size_t> index_of(std::uint64_t id) const {
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i].id == id) return i;
        return std::nullopt;
    }

    const Tab* active() const { return active_tab && *active_tab < tabs.size() ? &tabs[*active_tab] : nullptr; }
};

// The tag form's list filter: each call to next() gives the next tag that passes, or none when the
// list is done. With the filter on and a search text, a tag passes when its label or unit text,
// ASCII-lower-cased, contains the search text (which the caller gives in lower case).
class TagFilter {
public:
    TagFilter(std::span<const project::ProjectTag> tags, bool filter_on, std::string_view search)
        : rest_(tags), filter_on_(filter_on), search_(search) {}

    const project::ProjectTag* next();

private:
    std::span<const project::ProjectTag> rest_;
    bool filter_on_;
    std::string_view search_;
};

// Whether `text`, with A-Z lowered to a-z and nothing else changed, contains `needle`.
bool contains_ascii_lowered(std::string_view text, std::string_view needle);

}  // namespace halvex::model
