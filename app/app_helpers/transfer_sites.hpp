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

// The elements of a "sites" array that are objects with a string "id" and a string "name"; anything
// else is skipped without a word. A value that is not an array gives nothing.
std::vector<project::ProjectSite> import_sites(const nlohmann::ordered_json& sites);

}  // namespace halvex
