/*
 * Turns the typed text into a folded query and picks the sites, connections and project tags that
 * match it. Callers pass the result of `search_query` to the other functions, which compare with
 * it as it is and do not fold it again. Plug-ins are asked about their own items and address
 * texts.
 */
#include "frame/side/search.hpp"

#include <hvx_core/unicode_text.hpp>

#include <algorithm>

namespace halvex::frame {

using hvx_core::unicode::folded_contains;

std::string search_query(std::string_view typed) { return hvx_core::unicode::fold(hvx_core::unicode::trim(typed)); }

// Uses the same test for an open connection as `connection_row_state` in the tree; if the two
// drifted apart, a connection could pass the search here and its row not open there.
bool connection_items_match(const Registry& registry, const ConnectionSummary& connection, std::string_view query) {
    if (query.empty()) return false;
    Protocol* plugin = registry.by_connection(connection.id);
    if (!plugin) return false;
    if (!connection.up() && !plugin->has_connection(connection.id)) return false;
    return plugin->connection_matches(connection.id, query);
}

std::vector<SiteGroup> explorer_sites(const Registry& registry, std::span<const project::ProjectSite> sites,
                                      std::string_view query) {
    std::vector<std::string> ids;
    for (const auto& site : sites) ids.push_back(site.id);
    // Adds each unknown site id once: project sites a and b with connections in b, c and c give a,
    // b, c.
    for (const auto& connection : registry.connections())
        if (std::find(ids.begin(), ids.end(), connection.site) == ids.end()) ids.push_back(connection.site);

    // The site ids whose display name matches the search.
    std::vector<std::string_view> matched;
    // `matched` holds views into `ids`, so `ids` must not change from here on.
    if (!query.empty())
        for (const auto& id : ids) {
            if (folded_contains(project::group_name(sites, id), query)) matched.push_back(id);
        }

    // The plug-in is asked last, after the name tests have failed. A matching site name lets all
    // of that site's connections through.
    auto passes = [&](const ConnectionSummary& connection, bool) {
        if (query.empty()) return true;
        if (std::find(matched.begin(), matched.end(), connection.site) != matched.end()) return true;
        if (folded_contains(connection.name, query)) return true;
        if (folded_contains(protocol_name(connection.kind), query)) return true;
        return connection_items_match(registry, connection, query);
    };
    return site_groups(ids, sites, registry.connections(), query, passes);
}

std::vector<TagHit> tag_hits(const Registry& registry, std::span<const project::ProjectTag> tags,
                             std::string_view query) {
    std::vector<TagHit> out;
    if (query.empty()) return out;
    for (const auto& [tag, index] : tag_plugins(registry, tags)) {
        Protocol* plugin = registry.plugin(index);
        if (!plugin) continue;
        std::string address = plugin->address_text(*tag);
        if (!folded_contains(tag->label, query) && !folded_contains(tag->id, query) &&
            !folded_contains(address, query))
            continue;
        const ConnectionSummary* connection = registry.summary(tag->connection);
        if (!connection) continue;
        // Shows, for example, "Press · 40001", or just "Press" when the address text is empty.
        std::string detail = address.empty() ? connection->name : connection->name + " · " + address;
        out.push_back(TagHit{tag->id, tag->label, std::move(detail)});
    }
    return out;
}

// Takes no query, so the count stays the same while the user types.
std::string tag_count_text(const Registry& registry, std::span<const project::ProjectTag> tags) {
    return std::to_string(tag_plugins(registry, tags).size());
}

}  // namespace halvex::frame
