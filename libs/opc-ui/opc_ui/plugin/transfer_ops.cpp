// The OPC UA side of the application's connections transfer: every saved connection as an entry,
// the preview of an entry read from a file, and its import under a fresh id. What an entry carries
// and what an import leaves behind is opc_ui/transfer/entry.hpp's business.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/transfer/entry.hpp>

#include <algorithm>

namespace opc_ui::plugin {

std::vector<halvex::ExportEntry> OpcPlugin::export_connections() {
    std::vector<halvex::ExportEntry> out;
    out.reserve(live_.store.profiles.size());
    for (const store::Profile& p : live_.store.profiles) out.push_back(halvex::ExportEntry{p.id, p.name, transfer::entry_text(p)});
    return out;
}

hvx_core::Result<halvex::ImportPreview> OpcPlugin::check_import(std::string_view entry_json) {
    auto preview = transfer::preview_entry(entry_json);
    if (!preview) return hvx_core::fail(std::move(preview.error()));
    return halvex::ImportPreview{std::move(preview->name), std::move(preview->url), std::move(preview->note)};
}

hvx_core::Result<std::string> OpcPlugin::import_connection(halvex::PluginCtx& ctx, std::string_view entry_json,
                                                           const halvex::ImportOptions& options) {
    // The ids handed out earlier in the same import belong to the explorer's connections from now
    // on: the new id is none of them.
    auto& ids = live_.store.connection_ids;
    ids.assign(ctx.connection_ids.begin(), ctx.connection_ids.end());
    for (const std::string& id : options.taken_ids)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    auto imported = transfer::import_entry(live_.store, entry_json);
    if (!imported) return imported;
    // The shell merges the connection lists right after the import: they list the new one.
    live::refresh_snapshot(live_, snapshot_);
    return imported;
}

}  // namespace opc_ui::plugin
