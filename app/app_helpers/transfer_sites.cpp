#include "app_helpers/transfer_sites.hpp"

namespace halvex {

std::vector<nlohmann::ordered_json> export_sites(std::span<const project::ProjectSite> sites,
                                                 const std::set<std::string>& ids) {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& site : sites) {
        if (!ids.contains(site.id)) continue;
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object["id"] = site.id;
        object["name"] = site.name;
        out.push_back(std::move(object));
    }
    return out;
}

std::vector<project::ProjectSite> import_sites(const nlohmann::ordered_json& sites) {
    std::vector<project::ProjectSite> out;
    if (!sites.is_array()) return out;
    for (const auto& element : sites) {
        if (!element.is_object()) continue;
        auto id = element.find("id");
        auto name = element.find("name");
        if (id == element.end() || name == element.end() || !id->is_string() || !name->is_string()) continue;
        out.push_back(project::ProjectSite{id->get<std::string>(), name->get<std::string>()});
    }
    return out;
}

}  // namespace halvex
