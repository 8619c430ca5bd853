// The MQTT side of the application's connections transfer: the saved connections as entries, the
// preview of an entry read from a file, and its import under a fresh id. No secret-store entry is
// read or written here.
#include <mqtt_ui/plugin/plugin.hpp>

#include <mqtt_ui/plugin/ids.hpp>
#include <mqtt_ui/transfer/transfer.hpp>

namespace mqtt_ui::plugin {

std::vector<halvex::ExportEntry> MqttPlugin::export_connections() {
    std::vector<halvex::ExportEntry> out;
    for (const store::Profile& p : store_.profiles)
        if (!p.sim) out.push_back(halvex::ExportEntry{p.id, p.name, transfer::transfer_object(p)});
    return out;
}

hvx_core::Result<halvex::ImportPreview> MqttPlugin::check_import(std::string_view entry_json) {
    auto read = transfer::read_transfer_object(entry_json);
    if (!read) return std::unexpected(std::move(read.error()));
    return halvex::ImportPreview{read->name, read->url, transfer::import_note(*read)};
}

hvx_core::Result<std::string> MqttPlugin::import_connection(halvex::PluginCtx& ctx, std::string_view entry_json,
                                                            const halvex::ImportOptions& options) {
    auto read = transfer::read_transfer_object(entry_json);
    if (!read) return std::unexpected(std::move(read.error()));
    std::vector<std::string> taken(ctx.connection_ids.begin(), ctx.connection_ids.end());
    taken.insert(taken.end(), options.taken_ids.begin(), options.taken_ids.end());
    for (const store::Profile& held : store_.held_back) taken.push_back(held.id);
    store::Profile profile = std::move(*read);
    profile.id = unique_profile_id(profile.name, store_.profiles, taken);
    transfer::clear_local_files(profile);
    const std::string id = profile.id;
    store_.profiles.push_back(std::move(profile));
    if (auto saved = store_.save(); !saved) {
        // The import is reported as not done: the connection must not linger in the list, nor reach
        // the file with the next save.
        store_.profiles.pop_back();
        return std::unexpected(std::move(saved.error()));
    }
    return id;
}

}  // namespace mqtt_ui::plugin
