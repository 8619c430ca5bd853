/*
 * Finds sites by id in a front-to-back scan, so the first match wins.
 */
#include <halvex/project_records.hpp>

namespace halvex::project {

std::optional<std::size_t> site_index(std::span<const ProjectSite> sites, std::string_view id) {
    for (std::size_t i = 0; i < sites.size(); ++i)
        if (sites[i].id == id) return i;
    return std::nullopt;
}

std::string_view site_name(std::span<const ProjectSite> sites, std::string_view id) {
    const std::optional<std::size_t> index = site_index(sites, id);
    // The view borrows from the site's name or the caller's id text.
    return index ? std::string_view(sites[*index].name) : id;
}

}  // namespace halvex::project
