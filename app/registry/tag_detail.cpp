/*
 * Joins a project tag with its connection's merged summary and the plug-in's current reading. Both
 * tag_detail overloads end in assign_tag_detail, so the rules for when a tag resolves stand in one
 * place.
 */
#include "registry/tag_detail.hpp"

#include <algorithm>

namespace halvex::registry {

std::optional<TagDetail> tag_detail(std::span<const project::ProjectTag> tags, const Registry& registry,
                                    std::string_view tag_id) {
    auto tag = std::find_if(tags.begin(), tags.end(), [&](const auto& t) { return t.id == tag_id; });
    if (tag == tags.end()) return std::nullopt;
    return tag_detail(*tag, registry);
}

std::optional<TagDetail> tag_detail(const project::ProjectTag& tag, const Registry& registry) {
    TagDetail detail;
    if (!assign_tag_detail(detail, tag, registry)) return std::nullopt;
    return detail;
}

bool assign_tag_detail(TagDetail& detail, const project::ProjectTag& tag, const Registry& registry) {
    auto index = registry.index_of_connection(tag.connection);
    if (!index) return false;
    const ConnectionSummary* summary = registry.summary(tag.connection);
    if (!summary) return false;
    auto reading = registry.tag_reading(tag);
    if (!reading) return false;
    // The checks that can return false all come before this first write; a new check belongs above
    // it too.
    detail.reading = std::move(*reading);
    // The index comes from the registry's own map and the registry stores no null plug-ins, so the
    // pointer needs no test.
    detail.address = registry.plugin(*index)->address_text(tag);
    detail.tag = tag;
    detail.connection_id = summary->id;
    detail.connection_name = summary->name;
    detail.initials = summary->initials;
    detail.colour = summary->color;
    detail.site = summary->site;
    detail.live_plant = summary->live_plant;
    detail.read_only = summary->read_only;
    detail.kind = summary->kind;
    detail.state = summary->state;
    return true;
}

}  // namespace halvex::registry
