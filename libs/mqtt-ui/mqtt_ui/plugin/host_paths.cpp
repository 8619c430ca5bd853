#include <mqtt_ui/plugin/host_paths.hpp>

#include <mqtt_engine/recording/start.hpp>

namespace mqtt_ui::plugin {

Paths paths_in(const halvex::HostFolders& host, const hvx_core::EnvLookup& env) {
    Paths paths;
    if (host.app) paths.connections_file = host.app->config / "mqtt" / "connections.json";
    // An empty variable is no choice, as for the engine's own recordings folder.
    if (auto chosen = env("MQTT_UI_RECORDINGS_DIR"); chosen && !chosen->empty()) paths.recordings = *chosen;
    else if (host.app) paths.recordings = host.app->data / "mqtt" / "recordings";
    else paths.recordings = host.temporary / mqtt_engine::recording::private_recordings_name();
    return paths;
}

}  // namespace mqtt_ui::plugin
