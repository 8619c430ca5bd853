#include "fusion/page_rows.hpp"

#include "app_helpers/rows.hpp"

#include <algorithm>
#include <set>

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
    if (built_ && connections == connections_seen_ && std::ranges::equal(tags, tags_seen_)) return;
    built_ = true;
    connections_seen_ = std::move(connections);
    tags_seen_.assign(tags.begin(), tags.end());
    const std::vector<TagPlugin> listed = tag_plugins(registry, tags);
    rows_ = tag_rows(registry, listed);
    tag_of_row_.clear();
    plugin_of_row_.clear();
    // tag_rows leaves out the tags whose connection has no summary: keep the same ones, in order.
    std::set<std::string_view> names;
    for (const TagPlugin& t : listed) {
        if (!registry.summary(t.tag->connection)) continue;
        tag_of_row_.push_back(std::size_t(t.tag - tags.data()));
        plugin_of_row_.push_back(t.plugin);
    }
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
