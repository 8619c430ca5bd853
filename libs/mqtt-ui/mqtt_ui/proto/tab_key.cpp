/*
 * Translates between the plug-in's tabs and the shell's tab keys, so that a key built by either
 * maker can be read back by the parser.
 */
#include <mqtt_ui/proto/tab_key.hpp>

namespace mqtt_ui::proto {

halvex::TabKey tab_key(plugin::WorkspaceTab tab, std::string_view connection_id) {
    return halvex::TabKey::with_target(std::string(plugin::tab_name(tab)), std::string(connection_id));
}

halvex::TabKey map_tab_key(std::string_view map_name) {
    halvex::TabKey key = halvex::TabKey::make("map");
    key.item = std::string(map_name);
    key.protocol = halvex::ProtocolKind::Mqtt;
    return key;
}

std::optional<std::pair<plugin::WorkspaceTab, std::string>> parse_tab_key(const halvex::TabKey& key) {
    const auto tab = plugin::tab_from_name(key.kind);
    if (!tab) return std::nullopt;
    if (*tab == plugin::WorkspaceTab::Map) {
        // A map key must have an item and no target; any other mix is refused rather than guessed
        // at.
        if (key.target || !key.item) return std::nullopt;
        return std::pair{*tab, *key.item};
    }
    if (!key.target) return std::nullopt;
    return std::pair{*tab, *key.target};
}

}  // namespace mqtt_ui::proto
