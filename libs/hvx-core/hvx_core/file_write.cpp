#include <hvx_core/file_write.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx_core {
namespace {

std::string os_error(int err) { return std::strerror(err); }

// Writes everything, retrying short writes and interrupted calls.
int write_all(int fd, const std::byte* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= std::size_t(n);
    }
    return 0;
}

int fsync_retry(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

int fchmod_retry(int fd, mode_t mode) {
    while (::fchmod(fd, mode) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace

Status write_file_atomic(const std::filesystem::path& path, std::span<const std::byte> bytes,
                         const WriteOptions& options) {
    if (options.create_parents && path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return fail(ec.message());
    }
    std::filesystem::path temp = path;
    temp += std::string(options.temp_suffix);

    int fd = -1;
    do {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, options.mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(os_error(errno));

    int err = 0;
    if (options.exact_mode) err = fchmod_retry(fd, options.mode);
    if (err == 0) err = write_all(fd, bytes.data(), bytes.size());
    if (err == 0) err = fsync_retry(fd);
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) return fail(os_error(err));

    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(os_error(errno));
    return ok();
}

Status write_file_atomic(const std::filesystem::path& path, std::string_view text, const WriteOptions& options) {
    return write_file_atomic(path, std::as_bytes(std::span(text.data(), text.size())), options);
}

Status write_private_file(const std::filesystem::path& path, std::span<const std::byte> bytes) {
    return write_file_atomic(path, bytes, WriteOptions{.mode = 0600, .exact_mode = true});
}

Status write_private_file(const std::filesystem::path& path, std::string_view text) {
    return write_private_file(path, std::as_bytes(std::span(text.data(), text.size())));
}

Result<std::string> read_file(const std::filesystem::path& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(os_error(errno));
    std::string out;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return fail(os_error(err));
        }
        if (n == 0) break;
        out.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return out;
}

}  // namespace hvx_core
