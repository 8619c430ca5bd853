// The explorer's search: how the typed text becomes the search text, and the data the explorer tree
// draws from it: the sites with the connections that pass the search, and the project tags that
// match. Matching ignores case across the whole of Unicode (full case folding), so "PUMPE", "Pumpe"
// and "pumpe" find each other, and so do "STRASSE" and "Straße".
#pragma once

#include "app_helpers/rows.hpp"
#include "project/project.hpp"
#include "registry/registry.hpp"

#include <halvex/records.hpp>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvex::frame {

// The search text of what the user typed: white space removed at both ends, then case-folded. An
// empty result means there is no search.
std::string search_query(std::string_view typed);

// Whether one of the connection's own items matches the search text, by its plug-in's rules. An
// empty search, or a connection no plug-in lists, gives false; a connection that is not up is asked
// about only when its plug-in counts it as open.
bool connection_items_match(const Registry& registry, const ConnectionSummary& connection, std::string_view query);

// The explorer's site groups under the search text: the project's sites in project order, then every
// further site id the connections name, in the order of the merged list. A connection shows when
// there is no search, when its site's name matches, when its name or its protocol's name matches, or
// when one of its items does. Without a search every project site shows, even an empty one; with a
// search only the sites with a connection that shows.
std::vector<SiteGroup> explorer_sites(const Registry& registry, std::span<const project::ProjectSite> sites,
                                      std::string_view query);

// One project tag that matches the search.
using TagHit = TagSearchRow;

// The project tags whose label, id or address text matches the search, in project order; nothing
// without a search. A tag whose connection no plug-in lists gives nothing.
std::vector<TagHit> tag_hits(const Registry& registry, std::span<const project::ProjectTag> tags,
                             std::string_view query);

// The number of project tags whose connection some plug-in lists, in decimal.
std::string tag_count_text(const Registry& registry, std::span<const project::ProjectTag> tags);

}  // namespace halvex::frame
