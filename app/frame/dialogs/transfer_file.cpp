#include "frame/dialogs/transfer_file.hpp"

#include "app_helpers/transfer_sites.hpp"

#include <hvx_core/log.hpp>

#include <nlohmann/json.hpp>

#include <set>

namespace halvex::frame {

hvx_core::Result<TransferText> write_transfer_file(const Registry& registry,
                                                   const std::vector<project::ProjectSite>& sites) {
    // nlohmann::json keeps every object's keys sorted, as the file wants them (the plug-ins' objects too).
    using Json = nlohmann::json;
    Json connections = Json::array();
    for (const auto& plugin : registry.plugins()) {
        const std::string_view protocol = kind_text(plugin->kind());
        for (const ExportEntry& entry : plugin->export_connections()) {
            Json object = Json::parse(entry.settings_json, nullptr, false);
            if (object.is_discarded() || !object.is_object()) {
                HVX_WARN("halvex::frame::transfer", "a protocol exported an entry that is not a JSON object",
                         {"conn", entry.id});
                continue;
            }
            Json element = Json::object();
            element["connection"] = std::move(object);
            element["protocol"] = protocol;
            connections.push_back(std::move(element));
        }
    }
    Json root = Json::object();
    const std::size_t count = connections.size();
    root["connections"] = std::move(connections);
    // Every project site, in project order, so an import can bring the whole layout along.
    std::set<std::string> every_site;
    for (const auto& site : sites) every_site.insert(site.id);
    Json listed = Json::array();
    for (auto& site : export_sites(sites, every_site)) listed.push_back(Json(std::move(site)));
    root["sites"] = std::move(listed);
    root["type"] = "Halvex Connections";
    root["version"] = 1;
    try {
        return TransferText{root.dump(2), count};
    } catch (const nlohmann::json::exception& e) {
        return hvx_core::fail(e.what());
    }
}

}  // namespace halvex::frame
