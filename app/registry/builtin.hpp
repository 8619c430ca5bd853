// What the application settles for its built-in plug-ins: the folders each plug-in's factory keeps
// its files under, and the start-up clock. The plug-ins themselves are made by the program's
// start-up (plugins.hpp) and decide their own files.
#pragma once

#include "app_dirs.hpp"

#include <halvex/host_folders.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace halvex {

// The application's folders (none without HALVEX_CONFIG_DIR and a home folder) with the given
// working and temporary folders.
HostFolders resolve_host_folders(const EnvLookup& env, const std::function<std::optional<std::string>()>& account_home,
                                 std::filesystem::path working_folder, std::filesystem::path temporary_folder);
// From the real environment: the current folder (empty when it cannot be read) and the temporary
// folder ("/tmp" when unknown).
HostFolders host_folders();

// The wall clock in milliseconds since the Unix epoch; 0 when the clock is before the epoch.
std::int64_t wall_clock_ms();

}  // namespace halvex
