/*
 * Builds the JSON text of a connections export from what the plug-ins hand over. Each usable entry
 * is wrapped with its protocol's name, and the sites those entries belong to are gathered on the
 * way to choose what goes into the site list. Nothing is written to disk; the caller gets the text
 * and the count, or an error.
 */
#include "frame/transfer_file.hpp"

#include "app_helpers/transfer_sites.hpp"

#include <hvx_core/log.hpp>

#include <nlohmann/json.hpp>

#include <set>

namespace halvex::frame {

namespace {

std::string_view protocol_id(ProtocolKind kind) {
    switch (kind) {
        case ProtocolKind::Modbus: return "modbus";
        case ProtocolKind::OpcUa: return "opcua";
        default: return "mqtt";
    }
}

}  // namespace

hvx_core::Result<TransferText> write_transfer_file(const Registry& registry,
                                                   const std::vector<project::ProjectSite>& sites) {
    using Json = nlohmann::ordered_json;
    Json connections = Json::array();
    std::set<std::string> filed_under;
    for (const auto& plugin : registry.plugins()) {
        const std::string_view protocol = protocol_id(plugin->kind());
        for (const ExportEntry& entry : plugin->export_connections()) {
            // With exceptions off, bad JSON gives a discarded value, so one broken entry is
            // skipped and the rest still export.
            Json object = Json::parse(entry.settings_json, nullptr, false);
            if (object.is_discarded() || !object.is_object()) {
                HVX_WARN("halvex::frame::transfer", "a protocol exported an entry that is not a JSON object",
                         {"conn", entry.id});
                continue;
            }
            // Keys in byte order, as the reader of other tools expects them.
            Json element = Json::object();
            element["connection"] = std::move(object);
            element["protocol"] = protocol;
            connections.push_back(std::move(element));
            if (const ConnectionSummary* summary = registry.summary(entry.id)) filed_under.insert(summary->site);
        }
    }
    Json root = Json::object();
    // Taken before the array is moved away. Skipped entries do not count: three exported with one
    // malformed gives 2.
    const std::size_t count = connections.size();
    root["connections"] = std::move(connections);
    root["sites"] = export_sites(sites, filed_under);
    root["type"] = "Halvex Connections";
    root["version"] = 1;
    // dump throws on a string that is not valid UTF-8; the catch turns that into a failed result.
    try {
        return TransferText{root.dump(2), count};
    } catch (const nlohmann::json::exception& e) {
        return hvx_core::fail(e.what());
    }
}

}  // namespace halvex::frame
