// Where the Modbus plug-in keeps its files. With the application's folders, the configuration
// folder is the application's configuration folder joined with "modbus" and the other two lie
// under the data folder's "modbus"; without them, all three lie under
// <working folder>/halvex-data/modbus.
#pragma once

#include <halvex/host_folders.hpp>

#include <filesystem>

namespace mb_ui::plugin {

struct Folders {
    std::filesystem::path data;        // connections.json, settings.json, ssh_known_hosts.json
    std::filesystem::path maps;        // register maps
    std::filesystem::path recordings;  // recordings
};

Folders folders_in(const halvex::HostFolders& host);

}  // namespace mb_ui::plugin
