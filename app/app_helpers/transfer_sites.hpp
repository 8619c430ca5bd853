// The sites part of the connections transfer file: the sites the exported connections name, and
// the sites read back from an imported file.
#pragma once

#include "project/project.hpp"

#include <nlohmann/json.hpp>

#include <set>
#include <span>
#include <string>
#include <vector>

namespace halvex {

// {"id", "name"} of each project site, in project order, whose id is in `ids`.
std::vector<nlohmann::ordered_json> export_sites(std::span<const project::ProjectSite> sites,
                                                 const std::set<std::string>& ids);

}  // namespace halvex
