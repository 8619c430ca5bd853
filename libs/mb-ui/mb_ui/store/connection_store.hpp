// The Modbus plug-in's saved data: its three folders, the saved connections ("connections.json"),
// the settings, the register maps of the maps folder, and the cell through which the application's
// secret store reaches the plug-in and its engine.
#pragma once

#include <mb_ui/plugin/hooks.hpp>
#include <mb_ui/plugin/settings.hpp>

#include <mb_engine/profile.hpp>

#include <mb_core/map.hpp>

#include <hvx_core/result.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mb_ui::store {

// One file of the maps folder: the map, or why it did not load.
using MapEntry = std::variant<std::shared_ptr<const mb_core::Map>, std::string>;

struct ConnectionStore {
    std::filesystem::path data_dir;  // connections.json, settings.json, ssh_known_hosts.json
    std::filesystem::path maps_dir;
    std::filesystem::path recordings_dir;
    std::vector<mb_engine::ConnectionProfile> connections;  // in file order
    std::vector<std::string> taken_ids;  // ids handed out elsewhere (imports); only `slug` reads them
    std::optional<std::string> load_notice;  // the first problem of loading, for the log
    // Shown to the user once: "connections.json" could not be read and was moved aside.
    std::optional<std::string> user_notice;
    // "connections.json" could not be read and could not be moved aside either: saving would destroy
    // it, so every save is refused until the program starts again.
    std::optional<std::string> save_blocked;
    plugin::Settings settings;
    std::shared_ptr<plugin::SecretCell> secrets;
    std::map<std::string, MapEntry> maps;  // by file name
    // How `save` and `upsert` write the list; empty: on the calling thread. The plug-in routes it
    // through its writer, so that these writes keep their order with the ones handed to it.
    std::function<hvx_core::Status(const std::filesystem::path& file, std::string text)> write_list;

    // Creates the folders, seeds the example maps and connections when "connections.json" is
    // missing, reads the connections, the settings and the maps. Never fails: problems end in
    // `load_notice` (and `user_notice`) or in defaults. `now` names a moved-aside file.
    static ConnectionStore load(std::filesystem::path data_dir, std::filesystem::path maps_dir,
                                std::filesystem::path recordings_dir,
                                std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    std::filesystem::path connections_file() const { return data_dir / "connections.json"; }
    std::filesystem::path settings_file() const { return data_dir / "settings.json"; }
    // Takes the notation and polling in use into `settings` and writes the file; a failure is only
    // logged.
    void save_settings(const plugin::Settings& in_use);
    std::filesystem::path known_hosts_file() const { return data_dir / "ssh_known_hosts.json"; }

    // The saved connection of this id, or null.
    const mb_engine::ConnectionProfile* saved(std::string_view id) const;

    // Replaces the connection of the same id in place, or appends it; then saves the whole list. When
    // saving fails, a replaced connection is put back as it was; an appended one stays listed for
    // the caller to drop or keep.
    hvx_core::Status upsert(mb_engine::ConnectionProfile profile);
    // Saves the list as it stands (after a removal).
    hvx_core::Status save() const;
};

// Writes the list's text through a temporary file.
hvx_core::Status save_connections(const std::filesystem::path& file,
                                  const std::vector<mb_engine::ConnectionProfile>& list);

// The text of a register map for the maps-folder file `file_name`; an error for a name that is not
// a plain ".json" name inside that folder, or a map that cannot be written out.
hvx_core::Result<std::string> map_file_text(const std::string& file_name, const mb_core::Map& map);

// Writes a register map into the maps folder and puts it into `maps`.
hvx_core::Status save_map_file(ConnectionStore& store, const std::string& file_name, const mb_core::Map& map);

// The map a file holds, or why it holds none (it cannot be read, or does not parse as a map).
hvx_core::Result<mb_core::Map> read_map_file(const std::filesystem::path& path);

// Refills `maps` from the ".json" files of the maps folder, in name order.
void rescan_maps(ConnectionStore& store);

// A new connection id from a display name: ASCII letters lower-cased, digits kept, every other
// character one "-", runs of "-" collapsed and trimmed, "connection" when nothing is left; then
// "-2", "-3", ... while a saved connection or a taken id has it.
std::string slug(const ConnectionStore& store, std::string_view name);

// "connections.json.bad-20261227T093000Z": where an unreadable file is moved aside.
std::string bad_file_name(std::chrono::system_clock::time_point now);

}  // namespace mb_ui::store
