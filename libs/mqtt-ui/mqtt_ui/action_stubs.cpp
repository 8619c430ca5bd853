// The plug-in's entries into its publish and rebirth dialogs and its topic-map page. They land with
// those dialogs; until then the commands that name them do nothing.
#include <mqtt_ui/plugin.hpp>

namespace mqtt_ui::proto {

void MqttPlugin::open_publish(halvex::PluginCtx&, std::string_view) {}
void MqttPlugin::open_rebirth(halvex::PluginCtx&, std::string_view, std::string_view) {}
void MqttPlugin::open_map(halvex::PluginCtx&, std::string_view) {}

}  // namespace mqtt_ui::proto
