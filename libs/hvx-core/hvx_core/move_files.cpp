#include <hvx_core/move_files.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <system_error>

namespace hvx_core {
namespace fs = std::filesystem;
namespace {

std::string failure(const fs::path& path, const std::error_code& ec) {
    return fmt::format("{}: {}", path.string(), ec.message());
}

enum class Moved { Yes, NameTaken, OtherDevice };

// rename() would replace a file that appeared in `to` since we looked: `rename_no_replace` refuses.
Result<Moved> move_by_rename(const fs::path& source, const fs::path& target) {
    const int err = rename_no_replace(source, target);
    if (err == 0) return Moved::Yes;
    if (err == EEXIST) return Moved::NameTaken;
    if (err == EXDEV) return Moved::OtherDevice;
    return fail(failure(source, std::error_code(err, std::generic_category())));
}

// Across file systems: copy (never over an existing file), flush the copy to the disk, then
// remove the source, so that a power cut in between leaves at least one whole file.
Result<Moved> copy_then_remove(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::copy_file(source, target, fs::copy_options::none, ec)) {
        if (ec == std::errc::file_exists) return Moved::NameTaken;
        std::error_code ignored;
        fs::remove(target, ignored);  // no half-copied file left behind
        return fail(failure(target, ec));
    }
    if (auto synced = sync_to_disk(target); !synced) {
        std::error_code ignored;
        fs::remove(target, ignored);  // the source stays, whole
        return fail(fmt::format("{}: {}", target.string(), synced.error()));
    }
    if (!fs::remove(source, ec) && ec) return fail(failure(source, ec));
    return Moved::Yes;
}

}  // namespace

int rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS) return err;
    // A file system without RENAME_NOREPLACE: the name was free a moment ago, so a plain rename.
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

Result<std::size_t> move_files(const fs::path& from, const fs::path& to, std::string_view extension) {
    std::error_code ec;
    fs::directory_iterator it(from, ec);
    if (ec) return std::size_t{0};

    std::size_t moved = 0;
    bool to_ready = false;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path& source = it->path();
        const std::string name = source.filename().string();
        if (!utf8::valid(name) || !name.ends_with(extension)) continue;
        std::error_code stat_ec;
        if (!fs::is_regular_file(fs::status(source, stat_ec)) || stat_ec) continue;  // follows links

        if (!to_ready) {
            fs::create_directories(to, ec);
            if (ec) return fail(failure(to, ec));
            to_ready = true;
        }
        const fs::path target = to / name;
        // Any entry of that name counts as taken, a dangling link included.
        if (fs::symlink_status(target, stat_ec).type() != fs::file_type::not_found) continue;

        auto result = move_by_rename(source, target);
        if (result && *result == Moved::OtherDevice) result = copy_then_remove(source, target);
        if (!result) return fail(std::move(result.error()));
        if (*result == Moved::Yes) ++moved;
    }
    return moved;
}

}  // namespace hvx_core
