/*
 * Decides whether a ready file is wanted and writes it, reporting a failure as a status with the
 * system's error text instead of throwing.
 */
#include "ready.hpp"

#include <hvx_core/file_write.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace halvex {

std::optional<std::filesystem::path> ready_file_from_env(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    return std::filesystem::path(*value);
}

hvx_core::Status write_ready_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return hvx_core::fail(std::strerror(errno));
    constexpr std::string_view text = "ready";
    ssize_t n = ::write(fd, text.data(), text.size());
    // Kept before `close`, which may overwrite errno. A write of fewer bytes sets no errno, so it
    // gets its own message below.
    int err = n < 0 ? errno : 0;
    ::close(fd);
    if (n < 0) return hvx_core::fail(std::strerror(err));
    if (std::size_t(n) != text.size()) return hvx_core::fail("short write");
    return hvx_core::ok();
}

}  // namespace halvex
