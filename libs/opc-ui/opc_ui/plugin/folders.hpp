// Where the OPC UA plug-in keeps its files, and what it reads from them when it is built. Its own
// configuration folder ("opcua" in the application's configuration folder) holds "settings.json"
// and "workspace.json"; its base folder (the application's data folder) holds "pki" and
// "recordings". Without the application's folders there is neither: nothing is saved in that run.
#pragma once

#include <opc_ui/job/spawn.hpp>
#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/settings/settings.hpp>
#include <opc_ui/store/store.hpp>

#include <halvex/host_folders.hpp>

#include <hvx_core/result.hpp>
#include <hvx_core/session_bus.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace opc_ui::plugin {

struct ConfigDirs {
    std::filesystem::path plugin;  // settings.json, workspace.json
    std::filesystem::path base;    // pki, recordings
    friend bool operator==(const ConfigDirs&, const ConfigDirs&) = default;
};

// Only computed: nothing is created here; the writers make missing folders when they write.
std::optional<ConfigDirs> config_dirs(const halvex::HostFolders& host);

std::optional<std::filesystem::path> settings_path(const std::optional<ConfigDirs>& dirs);
std::optional<std::filesystem::path> workspace_path(const std::optional<ConfigDirs>& dirs);

// The settings at `path`, the defaults without one or when the file is missing or unreadable.
settings::Settings load_settings(const std::optional<std::filesystem::path>& path);

inline constexpr std::string_view no_config_folder_notice =
    "This system has no config folder: connections are not saved.";

// The saved connections as the plug-in starts with them: without a configuration folder an empty
// store that saves nothing, with the notice above; else "workspace.json" read (a broken file set
// aside) and cleaned up: profiles without an id or with the id of an earlier one dropped, blank
// sites made "Unsorted", and each profile's site added to the list unless it is there in some ASCII
// letter case. Nothing is written back until the next save.
store::Store load_store(const std::optional<ConfigDirs>& dirs, store::Clock::time_point now = store::Clock::now());

// The secret service the plug-in starts with. Without a configuration folder its store is an
// in-memory one at once: passwords typed in that run last until exit and are never saved (the
// first store a service is given stays, so the application's keyring never replaces it).
std::shared_ptr<secrets::SecretService> load_secrets(const std::optional<ConfigDirs>& dirs,
                                                     job::ThreadStarter start = job::detached_starter());

inline constexpr const char* recordings_env = "OPC_UI_RECORDINGS_DIR";
inline constexpr std::string_view shared_recordings_name = "opc-ui-recordings";

// The recordings folder: `OPC_UI_RECORDINGS_DIR` unless unset or empty (an empty value would be
// the working folder), else "recordings" in the base folder, else "opc-ui-recordings-{uid}" in the
// temporary folder. Only that last one lies in a folder other users share: its name is this
// user's, and it is made owner-only at once and refused when it is a link or another user's.
hvx_core::Result<std::filesystem::path> recordings_folder(const halvex::HostFolders& host,
                                                          const hvx_core::EnvLookup& env = hvx_core::process_env);

}  // namespace opc_ui::plugin
