#include <hvx_core/recording_dirs.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace hvx_core {

bool is_single_folder_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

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

Result<std::string> create_fresh_folder(const std::filesystem::path& dir, std::string_view name) {
    if (!is_single_folder_name(name)) return fail(fmt::format("the recording name \"{}\" is not a folder name", name));
    for (std::uint64_t n = 1;; ++n) {
        std::string candidate = n == 1 ? std::string(name) : fmt::format("{}-{}", name, n);
        if (::mkdir((dir / candidate).c_str(), 0700) == 0) return candidate;
        if (errno != EEXIST) return fail(std::strerror(errno));
    }
}

}  // namespace hvx_core
