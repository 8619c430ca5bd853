/*
 * Turns the host's folders into the plug-in's paths and loads what it starts with from them.
 * `config_dirs` makes the one decision: its empty optional passes through the path helpers to the
 * loaders, and each then falls back to state kept in memory. `recordings_folder` is the one
 * function here that reports an error to its caller.
 */
#include <opc_ui/plugin/folders.hpp>

#include <hvx_core/recording_dirs.hpp>
#include <hvx_core/secret_store.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace opc_ui::plugin {
namespace {

// Profiles without an id, or with the id of one kept before them, are left out; the rest keep
// their order and their own site text, blank ones made "Unsorted".
void clean_up(store::Store& s) {
    // Duplicates are looked for in `kept`, since accepted profiles have been moved out of
    // `s.profiles`. The first of equal ids wins: "a", "", "b", "a" leaves "a", "b".
    std::vector<store::Profile> kept;
    kept.reserve(s.profiles.size());
    for (store::Profile& p : s.profiles) {
        if (p.id.empty() ||
            std::any_of(kept.begin(), kept.end(), [&](const store::Profile& k) { return k.id == p.id; }))
            continue;
        // The site is settled before it is interned, so a blank one enters the site list under its
        // replacement text.
        p.site = store::site_or_unsorted(p.site);
        store::intern_site(s, p.site);
        kept.push_back(std::move(p));
    }
    s.profiles = std::move(kept);
}

}  // namespace

std::optional<ConfigDirs> config_dirs(const halvex::HostFolders& host) {
    if (!host.app) return std::nullopt;
    return ConfigDirs{host.app->config / "opcua", host.app->data};
}

std::optional<std::filesystem::path> settings_path(const std::optional<ConfigDirs>& dirs) {
    if (!dirs) return std::nullopt;
    return dirs->plugin / "settings.json";
}

std::optional<std::filesystem::path> workspace_path(const std::optional<ConfigDirs>& dirs) {
    if (!dirs) return std::nullopt;
    return dirs->plugin / "workspace.json";
}

settings::Settings load_settings(const std::optional<std::filesystem::path>& path) {
    return path ? settings::read(*path) : settings::Settings{};
}

store::Store load_store(const std::optional<ConfigDirs>& dirs, store::Clock::time_point now) {
    if (!dirs) {
        store::Store s;
        s.warning = std::string(no_config_folder_notice);
        return s;
    }
    store::Store s = store::open_workspace(workspace_path(dirs), now);
    clean_up(s);
    return s;
}

std::shared_ptr<secrets::SecretService> load_secrets(const std::optional<ConfigDirs>& dirs, job::ThreadStarter start) {
    auto service = std::make_shared<secrets::SecretService>(std::move(start));
    // Set before the service is returned, so no caller can give it another store first.
    if (!dirs) (void)service->store().set(std::make_shared<hvx_core::MemorySecrets>());
    return service;
}

hvx_core::Result<std::filesystem::path> recordings_folder(const halvex::HostFolders& host,
                                                          const hvx_core::EnvLookup& env) {
    // The override is returned as given, neither created nor checked here.
    if (auto chosen = env(recordings_env); chosen && !chosen->empty()) return std::filesystem::path(*chosen);
    if (auto dirs = config_dirs(host)) return dirs->base / "recordings";
    std::filesystem::path shared = host.temporary / hvx_core::per_user_folder_name(shared_recordings_name);
    // Prepared before the path is handed out: on failure the caller gets the error and no path.
    if (auto ready = hvx_core::prepare_private_dir(shared); !ready) return hvx_core::fail(std::move(ready.error()));
    return shared;
}

}  // namespace opc_ui::plugin
