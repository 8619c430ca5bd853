#include <hvx_core/recording_dirs.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace hvx_core {

bool is_single_folder_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string per_user_folder_name(std::string_view base) { return fmt::format("{}-{}", base, ::geteuid()); }

Status create_owner_only_dirs(const std::filesystem::path& dir) {
    std::filesystem::path at;
    for (const auto& part : dir) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail(std::strerror(ENOTDIR));
    return ok();
}

Status prepare_private_dir(const std::filesystem::path& dir) {
    if (dir.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(dir.parent_path(), ec);
        if (ec) return fail(fmt::format("{}: {}", dir.parent_path().string(), ec.message()));
    }
    auto os_error = [&] { return fail(fmt::format("{}: {}", dir.string(), std::strerror(errno))); };
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return os_error();
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return os_error();
    // A link of this user's own (recordings kept on a bigger disk) is followed; one that another
    // user made, as anyone may in the temporary folder, is not.
    if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != ::geteuid())
            return fail(fmt::format("{} is a link; recordings are not written through it", dir.string()));
        if (::stat(dir.c_str(), &st) != 0) return os_error();
    }
    if (!S_ISDIR(st.st_mode)) return fail(fmt::format("{} is not a folder", dir.string()));
    if (st.st_uid != ::geteuid()) return fail(fmt::format("{} belongs to another user", dir.string()));
    if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return os_error();
    return ok();
}

Result<std::string> create_fresh_folder(const std::filesystem::path& dir, std::string_view name) {
    if (!is_single_folder_name(name)) return fail(fmt::format("the recording name \"{}\" is not a folder name", name));
    for (std::uint64_t n = 1;; ++n) {
        std::string candidate = n == 1 ? std::string(name) : fmt::format("{}-{}", name, n);
        if (::mkdir((dir / candidate).c_str(), 0700) == 0) return candidate;
        if (errno != EEXIST) return fail(std::strerror(errno));
    }
}

}  // namespace hvx_core
