// The application's two folders: configuration (settings.json) and data (logs, crash reports).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace halvex {

struct AppDirs {
    std::filesystem::path config;
    std::filesystem::path data;
};

// Reads one environment variable; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The rules, apart from the process: HALVEX_CONFIG_DIR for both folders (as it stands, even
// relative; empty counts as unset), else the XDG folders under the home folder (HOME, else `account_home`). Absolute XDG
// variables only. nullopt when there is no home folder.
std::optional<AppDirs> resolve_app_dirs(const EnvLookup& env,
                                        const std::function<std::optional<std::string>()>& account_home);

// The home folder: HOME when set and not empty, else the account's home in the user database.
std::optional<std::string> home_folder();

// Computed once per process from the real environment (thread-safe), then fixed.
const std::optional<AppDirs>& app_dirs();
std::optional<std::filesystem::path> config_dir();
std::optional<std::filesystem::path> data_dir();

// Reads the real environment.
std::optional<std::string> getenv_text(const char* name);

}  // namespace halvex
