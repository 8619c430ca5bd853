// Where the MQTT plug-in keeps its files under the host's folders: the saved connections in
// <config>/mqtt/connections.json (none without the application's folders: nothing is saved), and
// recordings in MQTT_UI_RECORDINGS_DIR, else <data>/mqtt/recordings, else
// <temporary folder>/halvex-mqtt-recordings-{uid}: a name of this user's, so that another user
// cannot plant that folder (or a link) first.
#pragma once

#include <mqtt_ui/plugin/paths.hpp>

#include <halvex/host_folders.hpp>

#include <hvx_core/session_bus.hpp>

namespace mqtt_ui::plugin {

Paths paths_in(const halvex::HostFolders& host, const hvx_core::EnvLookup& env = hvx_core::process_env);

}  // namespace mqtt_ui::plugin
