#include "fusion/page_rows.hpp"

#include "app_helpers/rows.hpp"
#include "fusion/list_follow.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace halvex::fusion::tags {
namespace {

template <class Row>
std::optional<std::size_t> index_of(std::span<const Row> rows, std::string_view id) {
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == id; });
    if (it == rows.end()) return std::nullopt;
    return std::size_t(it - rows.begin());
}

}  // namespace

void TagRowCache::follow(std::span<const project::ProjectTag> tags, const Registry& registry) {
    std::vector<ConnectionKey> connections = connection_keys(registry);
    const bool same_connections = built_ && connections == connections_seen_;
    const ListChange<project::ProjectTag> changed = follow_list(tags_seen_, tags);
    if (same_connections && !changed.any()) return;
    if (same_connections && !changed.resized && mend(changed.rewritten, tags, registry)) return;
    if (same_connections && changed.appended_at) {
        append(*changed.appended_at, tags, registry);
        return;
    }
    if (same_connections && !changed.removed.empty()) {
        drop(changed.removed);
        return;
    }
    built_ = true;
    connections_seen_ = std::move(connections);
    const std::vector<TagPlugin> listed = tag_plugins(registry, tags);
    rows_ = tag_rows(registry, listed);
    tag_of_row_.clear();
    plugin_of_row_.clear();
    // tag_rows leaves out the tags whose connection has no summary: keep the same ones, in order.
    for (const TagPlugin& t : listed) {
        if (!registry.summary(t.tag->connection)) continue;
        tag_of_row_.push_back(std::size_t(t.tag - tags.data()));
        plugin_of_row_.push_back(t.plugin);
    }
    count_protocols();
}

bool TagRowCache::mend(std::span<const std::size_t> rewritten, std::span<const project::ProjectTag> tags,
                       const Registry& registry) {
    // Every tag first keeps its row, with the same plug-in, or stays without one; else the rows move.
    std::vector<std::pair<std::size_t, std::size_t>> row_of_tag;  // (row, plug-in) of each rewritten tag
    for (const std::size_t tag : rewritten) {
        const auto found = std::lower_bound(tag_of_row_.begin(), tag_of_row_.end(), tag);
        const bool had_row = found != tag_of_row_.end() && *found == tag;
        const std::optional<std::size_t> plugin = registry.index_of_connection(tags[tag].connection);
        const bool has_row = plugin && registry.summary(tags[tag].connection);
        if (had_row != has_row) return false;
        if (!had_row) continue;
        const auto row = std::size_t(found - tag_of_row_.begin());
        if (plugin_of_row_[row] != *plugin) return false;
        row_of_tag.emplace_back(row, *plugin);
    }
    bool protocol_changed = false;
    for (const auto& [row, plugin] : row_of_tag) {
        const std::string protocol = rows_[row].protocol;
        assign_tag_row(rows_[row], registry, TagPlugin{&tags[tag_of_row_[row]], plugin});
        protocol_changed = protocol_changed || rows_[row].protocol != protocol;
    }
    if (protocol_changed) count_protocols();
    return true;
}

void TagRowCache::append(std::size_t from, std::span<const project::ProjectTag> tags, const Registry& registry) {
    for (std::size_t tag = from; tag < tags.size(); ++tag) {
        // The tags tag_plugins lists and tag_rows gives a row.
        const std::optional<std::size_t> plugin = registry.index_of_connection(tags[tag].connection);
        if (!plugin) continue;
        TagValueRow row;
        if (!assign_tag_row(row, registry, TagPlugin{&tags[tag], *plugin})) continue;
        rows_.push_back(std::move(row));
        tag_of_row_.push_back(tag);
        plugin_of_row_.push_back(*plugin);
    }
    count_protocols();
}

void TagRowCache::drop(std::span<const std::size_t> removed) {
    std::size_t kept = 0;
    auto next_removed = removed.begin();
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const std::size_t tag = tag_of_row_[row];
        while (next_removed != removed.end() && *next_removed < tag) ++next_removed;
        if (next_removed != removed.end() && *next_removed == tag) continue;
        if (kept != row) {
            rows_[kept] = std::move(rows_[row]);
            plugin_of_row_[kept] = plugin_of_row_[row];
        }
        tag_of_row_[kept++] = tag - std::size_t(next_removed - removed.begin());
    }
    rows_.resize(kept);
    tag_of_row_.resize(kept);
    plugin_of_row_.resize(kept);
    count_protocols();
}

void TagRowCache::count_protocols() {
    std::set<std::string_view> names;
    for (const TagValueRow& row : rows_) names.insert(row.protocol);
    protocols_ = names.size();
}

const TagValueRow& TagRowCache::fresh(std::size_t row, std::span<const project::ProjectTag> tags,
                                      const Registry& registry) {
    TagValueRow& out = rows_[row];
    const project::ProjectTag& tag = tags[tag_of_row_[row]];
    Protocol* plugin = registry.plugin(plugin_of_row_[row]);
    if (!plugin) return out;
    out.reading = registry.tag_reading(tag).value_or(TagReading{tag_state::NoValueYet{}});
    out.address = plugin->address_text(tag);
    out.has_source = plugin->describe_address(tag).has_value();
    return out;
}

std::optional<std::size_t> TagRowCache::find(std::string_view id) const {
    return index_of<TagValueRow>(rows_, id);
}

}  // namespace halvex::fusion::tags
