#include <hvx_core/file_write.hpp>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx_core {
namespace {

std::string os_error(int err) { return std::strerror(err); }

std::atomic<void (*)(const std::filesystem::path&)> before_rename_hook{nullptr};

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

// Flushes the folder that holds `file`, so that a rename into it survives a power cut. A folder
// that cannot be opened for reading, or a file system that cannot flush folders, gives no error:
// the file itself is already on the disk.
int sync_folder_of(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    int fd = -1;
    do {
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return 0;
    int err = fsync_retry(fd);
    ::close(fd);
    return err == EINVAL || err == EROFS ? 0 : err;
}

struct TempFile {
    std::filesystem::path path;
    int fd = -1;
};

// Six characters from the operating system's random source, for a temporary file's name.
Result<std::string> random_name_part() {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6];
    ssize_t n = -1;
    do {
        n = ::getrandom(random, sizeof random, 0);
    } while (n < 0 && errno == EINTR);
    if (n != ssize_t(sizeof random)) return fail(os_error(n < 0 ? errno : EIO));
    std::string out;
    for (unsigned char byte : random) out += alphabet[byte % alphabet.size()];
    return out;
}

// Creates the temporary file beside `target` under a fresh name, "<target>.<6 random
// characters><suffix>", with O_EXCL as mkstemp does: whatever already exists under a name (a file,
// a symbolic or hard link planted by someone else) is never opened, truncated or followed; a name
// that is taken is retried with new characters. The file gets the mode the final file gets.
Result<TempFile> create_temp(const std::filesystem::path& target, const WriteOptions& options) {
    constexpr int attempts = 100;
    int err = EEXIST;
    for (int attempt = 0; attempt < attempts && err == EEXIST; ++attempt) {
        auto part = random_name_part();
        if (!part) return std::unexpected(std::move(part.error()));
        std::filesystem::path temp = target;
        temp += "." + *part + std::string(options.temp_suffix);
        int fd = -1;
        do {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) return TempFile{std::move(temp), fd};
        err = errno;
    }
    return fail(os_error(err));
}

}  // namespace

Status write_file_atomic(const std::filesystem::path& path, std::span<const std::byte> bytes,
                         const WriteOptions& options) {
    if (options.create_parents && !path.parent_path().empty()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return fail(ec.message());
    }
    auto temp = create_temp(path, options);
    if (!temp) return std::unexpected(std::move(temp.error()));

    int err = 0;
    if (options.exact_mode) err = fchmod_retry(temp->fd, options.mode);
    if (err == 0) err = write_all(temp->fd, bytes.data(), bytes.size());
    if (err == 0) err = fsync_retry(temp->fd);
    // On Linux the descriptor is released even when close reports EINTR; it must not be retried.
    if (::close(temp->fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err == 0) {
        if (auto hook = before_rename_hook.load()) hook(temp->path);
        if (::rename(temp->path.c_str(), path.c_str()) != 0) err = errno;
    }
    if (err != 0) {
        // Leave no half-written temporary file behind for the next attempt to trip over.
        ::unlink(temp->path.c_str());
        return fail(os_error(err));
    }
    // Until its folder is on the disk, a crash may bring the old file back after the new one was
    // reported as saved.
    if (const int folder_err = sync_folder_of(path); folder_err != 0) return fail(os_error(folder_err));
    return ok();
}

Status write_file_atomic(const std::filesystem::path& path, std::string_view text, const WriteOptions& options) {
    return write_file_atomic(path, std::as_bytes(std::span(text.data(), text.size())), options);
}

Status write_atomic(const std::filesystem::path& path, std::span<const std::byte> bytes) {
    return write_file_atomic(path, bytes);
}

Status write_atomic(const std::filesystem::path& path, std::string_view text) {
    return write_file_atomic(path, text);
}

Status write_private(const std::filesystem::path& path, std::span<const std::byte> bytes) {
    return write_file_atomic(path, bytes, WriteOptions{.mode = 0600, .exact_mode = true});
}

Status write_private(const std::filesystem::path& path, std::string_view text) {
    return write_private(path, std::as_bytes(std::span(text.data(), text.size())));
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

namespace file_write_testing {
void set_before_rename_hook(void (*hook)(const std::filesystem::path& temp)) { before_rename_hook = hook; }
}  // namespace file_write_testing

}  // namespace hvx_core
