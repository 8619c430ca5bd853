// The saved MQTT connections: "connections.json" in the "mqtt" folder of the configuration folder,
// read once when the plug-in is built and written whole after every change of the list.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <hvx_core/result.hpp>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mqtt_ui::store {

struct Store {
    std::vector<Profile> profiles;  // in file order
    // Profiles whose id was refused: not shown and never used, but written back unchanged so that
    // the user can repair them in the file.
    std::vector<Profile> held_back;
    std::optional<std::filesystem::path> store_path;  // none: no configuration folder; saves write nothing
    std::optional<std::string> load_error;  // shown once: the file could not be read (and where it went)
    std::optional<std::string> id_notice;   // shown once: profiles held back for their ids
    // The file could not be read and could not be moved aside either: saving would destroy it.
    std::optional<std::string> save_blocked;

    // Replaces the profile of the same id, or appends it; then saves. The list keeps the change when
    // saving fails.
    hvx_core::Status upsert(Profile profile);
    hvx_core::Status save() const;
};

// Reads "<config_dir>/mqtt/connections.json". A missing file gives an empty list and creates
// nothing. An unreadable file is moved aside ("connections.json.unreadable-<stamp>",
// the stamp from `now`) so that the first save cannot replace it. Never fails.
Store load_connections(const std::optional<std::filesystem::path>& config_dir,
                       std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The same for a file named by the caller (none: no configuration folder).
Store load_connections_file(const std::optional<std::filesystem::path>& file,
                            std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Writes the whole list through a temporary file; success without writing when there is no file.
hvx_core::Status save_connections(const Store& store);

// "connections.json.unreadable-20261227T110000Z".
std::string unreadable_file_name(std::chrono::system_clock::time_point now);

}  // namespace mqtt_ui::store
