/*
 * Picks the project sites to export and turns each into a small JSON object.
 */
#include "app_helpers/transfer_sites.hpp"

namespace halvex {

std::vector<nlohmann::ordered_json> export_sites(std::span<const project::ProjectSite> sites,
                                                 const std::set<std::string>& ids) {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& site : sites) {
        // An id in `ids` that no project site has adds nothing to the result.
        if (!ids.contains(site.id)) continue;
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // ordered_json keeps insertion order, so "id" comes before "name" in the file.
        object["id"] = site.id;
        object["name"] = site.name;
        out.push_back(std::move(object));
    }
    return out;
}

}  // namespace halvex
