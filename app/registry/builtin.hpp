// What the application settles for its built-in plug-ins: where the Modbus and MQTT plug-ins keep
// their files, the outer form of the MQTT saved-connections file, and the start-up clock. The
// plug-ins themselves are made by the program's start-up (plugins.hpp).
#pragma once

#include "app_dirs.hpp"
#include "registry/registry.hpp"

#include <hvx_core/json_tree.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvex {

// The Modbus plug-in's folders. With HALVEX_CONFIG_DIR (not empty) or a home folder, the
// configuration folder is the application's configuration folder joined with "modbus" and the other
// two lie under the data folder's "modbus"; with neither, all three lie under
// <working folder>/halvex-data/modbus.
struct ModbusFolders {
    std::filesystem::path config;      // connections.json, settings.json, ssh_known_hosts.json
    std::filesystem::path maps;        // register maps
    std::filesystem::path recordings;  // recordings

    std::filesystem::path known_hosts() const { return config / "ssh_known_hosts.json"; }
};

// `working_folder` is the current folder, or an empty path when it cannot be read.
ModbusFolders resolve_modbus_folders(const EnvLookup& env,
                                     const std::function<std::optional<std::string>()>& account_home,
                                     const std::filesystem::path& working_folder);
// From the real environment.
ModbusFolders modbus_folders();

// Where the MQTT plug-in keeps its files.
struct MqttPaths {
    std::optional<std::filesystem::path> connections_file;  // <config>/mqtt/connections.json
    std::optional<std::filesystem::path> maps;              // <config>/mqtt/maps (topic maps)
    // MQTT_UI_RECORDINGS_DIR, else <HALVEX_CONFIG_DIR>/mqtt/recordings, else
    // <XDG data>/halvex/mqtt/recordings, else <temporary folder>/halvex-mqtt-recordings-{uid}: a
    // name of this user's, so that another user cannot plant that folder (or a link) first.
    std::filesystem::path recordings;
};

MqttPaths resolve_mqtt_paths(const EnvLookup& env, const std::function<std::optional<std::string>()>& account_home,
                             const std::filesystem::path& temporary_folder);
MqttPaths mqtt_paths();

// The saved MQTT connections as the file holds them, each still an undecoded JSON object (the MQTT
// plug-in reads its own profile records), and the text that says why the file could not be read.
struct MqttConnectionsFile {
    std::vector<hvx_core::json::Node> connections;
    std::optional<std::string> problem;  // "<path>: <reason>"
};

// Reads {"version"?, "connections": [...]} or its two-element array form [version, [...]]; other
// keys are skipped. A missing file is no problem and no connections; any other failure is no
// connections and the problem text.
MqttConnectionsFile read_mqtt_connections(const std::filesystem::path& file);
// The reader's part on the text alone: the connections array's elements, or the reader's error text.
hvx_core::Result<std::vector<hvx_core::json::Node>> parse_mqtt_connections(std::string_view text);

// The wall clock in milliseconds since the Unix epoch; 0 when the clock is before the epoch.
std::int64_t wall_clock_ms();

}  // namespace halvex
