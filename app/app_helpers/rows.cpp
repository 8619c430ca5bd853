/*
 * Builds the rows of the shell's lists by walking the registry, the project and the connections in
 * their given order. The functions keep no state, so a caller runs them again after a change.
 */
#include "app_helpers/rows.hpp"

#include "model/tabs.hpp"

#include <algorithm>

namespace halvex {

// Each row points into `tags`, so that list must stay alive and unmoved while the rows are in use.
std::vector<TagPlugin> tag_plugins(const Registry& registry, std::span<const project::ProjectTag> tags) {
    std::vector<TagPlugin> out;
    if (registry.owner().empty()) return out;
    for (const auto& tag : tags)
        if (auto index = registry.index_of_connection(tag.connection)) out.push_back(TagPlugin{&tag, *index});
    return out;
}

std::vector<std::pair<std::size_t, ProtocolAction>> simulator_actions(const Registry& registry) {
    std::vector<std::pair<std::size_t, ProtocolAction>> out;
    // The index is the position in the registry, not in the result: if only plug-ins 0 and 2 offer
    // an action, the rows carry 0 and 2.
    for (std::size_t index = 0; index < registry.plugins().size(); ++index)
        if (auto action = registry.plugins()[index]->simulator_action()) out.emplace_back(index, std::move(*action));
    return out;
}

std::vector<SiteGroup> site_groups(std::span<const std::string> site_ids,
                                   std::span<const project::ProjectSite> project_sites,
                                   std::span<const ConnectionSummary> connections, std::string_view search,
                                   const ConnectionFilter& passes) {
    std::vector<SiteGroup> out;
    for (const auto& id : site_ids) {
        const bool project_site = project::site_index(project_sites, id).has_value();
        SiteGroup group{id, std::string(project::group_name(project_sites, id)), {}};
        // Worked out once per site and handed to `passes`, which decides what a match on the
        // site's name means for its connections. An empty search counts as no match.
        const bool site_matched = !search.empty() && model::contains_ascii_lowered(group.name, search);
        for (const auto& connection : connections)
            if (connection.site == id && passes(connection, site_matched)) group.connections.push_back(connection);
        // During a search a site without passing connections is left out, even when its own name
        // matches.
        if (!group.connections.empty() || (search.empty() && project_site)) out.push_back(std::move(group));
    }
    return out;
}

}  // namespace halvex
