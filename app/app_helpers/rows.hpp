// Row builders that walk the plug-ins, the merged connections and the project for the shell's lists.
// Each gives its rows in order; a row holds copies, so it outlives the registry's next merge.
#pragma once

#include "project/project.hpp"
#include "registry/registry.hpp"

#include <halvex/records.hpp>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex {

// A project tag whose connection some plug-in lists, with that plug-in's index.
struct TagPlugin {
    const project::ProjectTag* tag = nullptr;  // into the project's tag list
    std::size_t plugin = 0;
};

// The project's tags whose connection a plug-in lists, in project order.
std::vector<TagPlugin> tag_plugins(const Registry& registry, std::span<const project::ProjectTag> tags);

// (plug-in index, action) for every plug-in, in registry order, that offers a simulator action.
std::vector<std::pair<std::size_t, ProtocolAction>> simulator_actions(const Registry& registry);

// One site row of the explorer.
struct SiteGroup {
    std::string site;  // the site id
    std::string name;  // project::group_name
    std::vector<ConnectionSummary> connections;
};

// Whether a connection of a site shows under the search; `site_matched` says whether the site's own
// name matched it.
using ConnectionFilter = std::function<bool(const ConnectionSummary& connection, bool site_matched)>;

// For each site id in order: the site shows with its connections (in merged order) that pass the
// filter, or, when none passes, with none only while there is no search and the site is a project
// site. A site matches a non-empty search when its name, ASCII-lower-cased, contains it.
std::vector<SiteGroup> site_groups(std::span<const std::string> site_ids,
                                   std::span<const project::ProjectSite> project_sites,
                                   std::span<const ConnectionSummary> connections, std::string_view search,
                                   const ConnectionFilter& passes);

// One row of the side panel's tag search.
struct TagSearchRow {
    std::string id;
    std::string label;
    std::string detail;  // "{connection} · {address}", or the connection's name without an address
};

}  // namespace halvex
