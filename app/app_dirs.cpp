/*
 * Settles where the application keeps its files. resolve_app_dirs() holds the rules and takes the
 * environment and the account lookup as functions, so it touches no process state itself.
 * app_dirs() runs it on the real process and keeps the result, from which config_dir() and
 * data_dir() hand out copies. home_folder() follows the same home rule but looks it up again on
 * each call.
 */
#include "app_dirs.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace halvex {
namespace {

std::optional<std::string> account_home_from_passwd() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() gives -1 when the system states no limit; 16384 bytes serve then.
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with `found` still null means the user has no entry, so both are tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    if (!found->pw_dir || !*found->pw_dir) return std::nullopt;
    // pw_dir points into `buffer`, which ends with this function, so the text is copied out.
    return std::string(found->pw_dir);
}

std::optional<std::string> home_from(const EnvLookup& env,
                                     const std::function<std::optional<std::string>()>& account_home) {
    if (auto home = env("HOME"); home && !home->empty()) return home;
    return account_home();
}

// An XDG variable counts only when it holds an absolute path.
std::filesystem::path xdg_folder(const EnvLookup& env, const char* name, const std::filesystem::path& fallback) {
    if (auto value = env(name); value && !value->empty() && std::filesystem::path(*value).is_absolute())
        return *value;
    return fallback;
}

}  // namespace

std::optional<std::string> getenv_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<AppDirs> resolve_app_dirs(const EnvLookup& env,
                                        const std::function<std::optional<std::string>()>& account_home) {
    // An empty value counts as unset: taken as it stands it would be the working folder, and the
    // settings, logs and crash reports would land wherever the program happened to start.
    if (auto dir = env("HALVEX_CONFIG_DIR"); dir && !dir->empty()) return AppDirs{*dir, *dir};
    // Reached only without the override, which therefore works with no home at all. With
    // HOME=/home/u and no XDG variables the folders are /home/u/.config/halvex and
    // /home/u/.local/share/halvex.
    auto home = home_from(env, account_home);
    if (!home) return std::nullopt;
    std::filesystem::path home_path(*home);
    return AppDirs{
        xdg_folder(env, "XDG_CONFIG_HOME", home_path / ".config") / "halvex",
        xdg_folder(env, "XDG_DATA_HOME", home_path / ".local" / "share") / "halvex",
    };
}

std::optional<std::string> home_folder() { return home_from(getenv_text, account_home_from_passwd); }

const std::optional<AppDirs>& app_dirs() {
    // Changes to the environment after the first call have no effect on this value.
    static const std::optional<AppDirs> dirs = resolve_app_dirs(getenv_text, account_home_from_passwd);
    return dirs;
}

std::optional<std::filesystem::path> config_dir() {
    if (const auto& dirs = app_dirs()) return dirs->config;
    return std::nullopt;
}

std::optional<std::filesystem::path> data_dir() {
    if (const auto& dirs = app_dirs()) return dirs->data;
    return std::nullopt;
}

}  // namespace halvex
