// The Modbus side of the application's connections transfer: every saved connection as an entry,
// the preview of an entry read from a file, and its import under a new id. Secrets never travel
// this way: exported entries carry none, and the secret keys of an imported entry are dropped.
#include <mb_ui/plugin/plugin.hpp>

#include <mb_ui/transfer/entry.hpp>

namespace mb_ui::plugin {

std::vector<halvex::ExportEntry> ModbusPlugin::export_connections() {
    std::vector<halvex::ExportEntry> out;
    out.reserve(store_.connections.size());
    for (const auto& c : store_.connections) {
        nlohmann::json entry = transfer::export_connection(c);
        entry.erase("id");
        out.push_back(halvex::ExportEntry{c.id, c.name, entry.dump()});
    }
    return out;
}

hvx_core::Result<halvex::ImportPreview> ModbusPlugin::check_import(std::string_view entry_json) {
    auto read = transfer::parse_entry(entry_json);
    if (!read) return std::unexpected(std::move(read.error()));
    const auto& profile = read->profile;
    return halvex::ImportPreview{profile.name, transfer::transport_summary(profile.transport),
                                 transfer::missing_maps_note(profile, store_.maps)};
}

hvx_core::Result<std::string> ModbusPlugin::import_connection(halvex::PluginCtx&, std::string_view entry_json,
                                                              const halvex::ImportOptions& options) {
    auto read = transfer::parse_entry(entry_json);
    if (!read) return std::unexpected(std::move(read.error()));
    store_.taken_ids = options.taken_ids;
    mb_engine::ConnectionProfile profile = std::move(read->profile);
    profile.id = slug(store_, profile.name);
    const std::string id = profile.id;
    if (auto saved = store_.upsert(profile); !saved) {
        // The import is reported as not done: the connection must not linger in the list, nor reach
        // the file with the next save.
        std::erase_if(store_.connections, [&](const mb_engine::ConnectionProfile& c) { return c.id == id; });
        return std::unexpected(std::move(saved.error()));
    }
    engine_.commands().push_back(mb_engine::engine::Command{mb_engine::engine::Command::Add{std::move(profile)}});
    statuses_.mark_dirty();
    return id;
}

}  // namespace mb_ui::plugin
