// What the tags page keeps between frames so that a frame costs what is on screen, not what the
// project holds: the tag rows, built again only when the connections change or the tags move (an
// edit of tags in place rewrites their rows alone, new tags at the end add theirs, deleted tags take
// theirs out), with the live parts (reading, address text, whether the source can be shown) read
// again for the rows in view each frame. The gateway check's results are the pump's (FusionState::pair_checks).
#pragma once

#include "fusion/connection_keys.hpp"
#include "fusion/row_texts.hpp"
#include "fusion/tags.hpp"
#include "project/project.hpp"
#include "registry/registry.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::fusion::tags {

class TagRowCache {
public:
    // Builds the rows again when the tags or the connections changed since the last call; tags
    // rewritten in place that keep their row and plug-in have their rows rewritten alone, tags
    // added at the end have theirs added, and tags taken out of the list theirs taken out.
    void follow(std::span<const project::ProjectTag> tags, const Registry& registry);
    std::size_t size() const { return rows_.size(); }
    // The number of different protocol names among the rows.
    std::size_t protocols() const { return protocols_; }
    // The row at `row`, its reading, address text and source flag read again now.
    const TagValueRow& fresh(std::size_t row, std::span<const project::ProjectTag> tags, const Registry& registry);
    const TagValueRow& at(std::size_t row) const { return rows_[row]; }
    std::optional<std::size_t> find(std::string_view id) const;

private:
    // Rewrites the rows of the tags at `rewritten`; false (nothing written) when one of them gains or
    // loses its row or changes plug-in.
    bool mend(std::span<const std::size_t> rewritten, std::span<const project::ProjectTag> tags, const Registry& registry);
    // Adds the rows of the tags from `from` on, which were added at the end of the list.
    void append(std::size_t from, std::span<const project::ProjectTag> tags, const Registry& registry);
    // Takes out the rows of the tags that were at `removed` (in order), the others following their tags.
    void drop(std::span<const std::size_t> removed);
    void count_protocols();

    std::vector<project::ProjectTag> tags_seen_;
    std::vector<ConnectionKey> connections_seen_;
    bool built_ = false;
    std::vector<TagValueRow> rows_;
    std::vector<std::size_t> tag_of_row_;  // into the project's tags
    std::vector<std::size_t> plugin_of_row_;
    std::size_t protocols_ = 0;
};

// The tags page's caches and what it last saw of the shell's selection (a selection made elsewhere
// is brought into view).
struct PageCache {
    TagRowCache tags;
    std::optional<std::string> seen_tag;
    std::optional<std::string> seen_pair;
};

}  // namespace halvex::fusion::tags
