#include "registry/tag_detail.hpp"

#include <algorithm>

namespace halvex::registry {

std::optional<TagDetail> tag_detail(std::span<const project::ProjectTag> tags, const Registry& registry,
                                    std::string_view tag_id) {
    auto tag = std::find_if(tags.begin(), tags.end(), [&](const auto& t) { return t.id == tag_id; });
    if (tag == tags.end()) return std::nullopt;
    auto index = registry.index_of_connection(tag->connection);
    if (!index) return std::nullopt;
    const ConnectionSummary* summary = registry.summary(tag->connection);
    if (!summary) return std::nullopt;
    std::string address = registry.plugin(*index)->address_text(*tag);
    auto reading = registry.tag_reading(*tag);
    if (!reading) return std::nullopt;
    return TagDetail{std::move(*reading), *tag,          summary->id,         summary->name,
                     summary->initials,   summary->color, summary->site,       summary->live_plant,
                     summary->read_only,  summary->kind,  summary->state,      std::move(address)};
}

}  // namespace halvex::registry
