/*
 * Gathers the folders and the clock time that the host supplies. `host_folders` passes the real
 * environment, home lookup and system folders to `resolve_host_folders`, which takes them all as
 * parameters and so depends on no global state of its own.
 */
#include "registry/builtin.hpp"

#include <chrono>
#include <system_error>

namespace halvex {
namespace {

// The `error_code` overload reports a failure, such as a deleted working folder, without throwing;
// the result is then an empty path.
std::filesystem::path working_folder() {
    std::error_code error;
    auto folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path() : folder;
}

std::filesystem::path temporary_folder() {
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

}  // namespace

HostFolders resolve_host_folders(const EnvLookup& env, const std::function<std::optional<std::string>()>& account_home,
                                 std::filesystem::path working, std::filesystem::path temporary) {
    HostFolders folders{std::nullopt, std::move(working), std::move(temporary)};
    // Without resolved directories `app` stays empty, while the other two folders are still filled
    // in.
    if (auto dirs = resolve_app_dirs(env, account_home)) folders.app = HostFolders::App{dirs->config, dirs->data};
    return folders;
}

HostFolders host_folders() {
    return resolve_host_folders(getenv_text, [] { return home_folder(); }, working_folder(), temporary_folder());
}

std::int64_t wall_clock_ms() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : ms;
}

}  // namespace halvex
