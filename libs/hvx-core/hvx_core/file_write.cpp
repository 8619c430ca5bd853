#include <hvx_core/file_write.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx_core {
namespace {

std::string os_error(int err) { return std::strerror(err); }

std::atomic<void (*)(const std::filesystem::path&)> before_rename_hook{nullptr};
std::atomic<void (*)(const std::filesystem::path&)> before_discard_hook{nullptr};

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

// open(2) again while a signal interrupts it; -1 with errno set when it fails.
int open_retry(const char* path, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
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
    const int fd = open_retry(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int err = fsync_retry(fd);
    ::close(fd);
    return err == EINVAL || err == EROFS ? 0 : err;
}

struct TempFile {
    std::filesystem::path path;
    int fd = -1;
};

constexpr std::string_view name_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t name_part_size = 6;

// Held from a temporary file's creation until it is locked, and while stale files are removed,
// so that no thread of this process takes another thread's fresh file for a killed save's.
std::mutex temp_names_mutex;

// Six characters from the operating system's random source, for a temporary file's name.
Result<std::string> random_name_part() {
    unsigned char random[name_part_size];
    ssize_t n = -1;
    do {
        n = ::getrandom(random, sizeof random, 0);
    } while (n < 0 && errno == EINTR);
    if (n != ssize_t(sizeof random)) return fail(os_error(n < 0 ? errno : EIO));
    std::string out;
    for (unsigned char byte : random) out += name_alphabet[byte % name_alphabet.size()];
    return out;
}

// Whether `name` (in the folder `dir`) is still the file open as `fd`, not a link or another file.
bool still_named(int dir, const char* name, int fd) {
    struct stat open_file {}, named {};
    return ::fstat(fd, &open_file) == 0 && ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// Whether `name` is one the writer gives `target`'s temporary files: "<target>.<6 characters><suffix>".
bool is_temp_name(std::string_view name, std::string_view target, std::string_view suffix) {
    if (name.size() != target.size() + 1 + name_part_size + suffix.size()) return false;
    if (!name.starts_with(target) || name[target.size()] != '.' || !name.ends_with(suffix)) return false;
    const std::string_view part = name.substr(target.size() + 1, name_part_size);
    return std::all_of(part.begin(), part.end(), [](char c) { return name_alphabet.find(c) != std::string_view::npos; });
}

// Files holding secrets: owner-only, whatever the umask.
bool is_private(const WriteOptions& options) { return options.exact_mode && (options.mode & 077) == 0; }

// Writes everything at `offset`, whatever the descriptor's own position, retrying as write_all does.
int write_all_at(int fd, const std::byte* data, std::size_t size, off_t offset) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= std::size_t(n);
        offset += off_t(n);
    }
    return 0;
}

// Overwrites the file's first `size` bytes with zeros and flushes them. Only blocks the file holds
// already are written, so this works on a full disk too.
int wipe(int fd, off_t size) {
    static constexpr std::byte zeros[65536]{};
    for (off_t offset = 0; offset < size;) {
        const std::size_t chunk = std::size_t(std::min<off_t>(size - offset, off_t(sizeof zeros)));
        if (int err = write_all_at(fd, zeros, chunk, offset); err != 0) return err;
        offset += off_t(chunk);
    }
    return fsync_retry(fd);
}

// Removes the temporary file of a save that failed (a full disk, a refused rename). A secret's
// bytes are overwritten with zeros first, as far as they were written, as a killed save's are: the
// blocks would otherwise stay readable on the disk once the name is gone. `fd` is the temporary
// file still open for writing, or -1 when nothing could be written to it.
void discard_failed(const std::filesystem::path& temp, int fd, bool private_file) {
    struct stat st {};
    if (private_file && fd >= 0 && ::fstat(fd, &st) == 0) (void)wipe(fd, st.st_size);
    if (auto hook = before_discard_hook.load()) hook(temp);
    ::unlink(temp.c_str());
}

// Removes `name` in `dir` when it is a killed save's leftover: a regular file of this user with no
// other name, which no save holds locked. A symbolic link is never followed, a FIFO never waited on.
void discard_stale(int dir, const char* name, bool private_file) {
    int fd = -1;
    do {
        fd = ::openat(dir, name, (private_file ? O_WRONLY : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    struct stat st {};
    const bool leftover = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                          st.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(dir, name, fd);
    // A secret's old copy must not stay readable on the disk once its name is gone.
    if (leftover && (!private_file || wipe(fd, st.st_size) == 0)) ::unlinkat(dir, name, 0);
    ::close(fd);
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
        std::lock_guard lock(temp_names_mutex);
        const int fd = open_retry(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.mode);
        if (fd < 0) {
            err = errno;
            continue;
        }
        // The lock tells a later save that this file is in use; it goes with the process.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (still_named(AT_FDCWD, temp.c_str(), fd)) return TempFile{std::move(temp), fd};
        // Another process took the unlocked file for a stale one in between: start afresh.
        ::close(fd);
        err = EEXIST;
    }
    return fail(os_error(err));
}

// The names in the open folder `dir` but "." and ".."; none when it cannot be listed.
std::vector<std::string> names_in(int dir) {
    std::vector<std::string> names;
    const int listing_fd = ::dup(dir);
    DIR* listing = listing_fd < 0 ? nullptr : ::fdopendir(listing_fd);
    if (!listing) {
        if (listing_fd >= 0) ::close(listing_fd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing))
        if (std::string_view name = entry->d_name; name != "." && name != "..") names.emplace_back(name);
    ::closedir(listing);
    return names;
}

// Deeper than any folder this removes is made; a deeper tree is left where it ends.
constexpr int max_private_depth = 16;

// Removes `name` in `dir` without following a link: a folder with everything in it, a file of this
// user with no other name overwritten with zeros first.
void remove_private_entry(int dir, const char* name, int depth) {
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    const auto same = [&](int fd) {
        struct stat opened {};
        return ::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
    };
    if (S_ISDIR(st.st_mode)) {
        if (depth >= max_private_depth) return;
        int fd = -1;
        do {
            fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return;
        if (same(fd))
            for (const std::string& inner : names_in(fd)) remove_private_entry(fd, inner.c_str(), depth + 1);
        ::close(fd);
        ::unlinkat(dir, name, AT_REMOVEDIR);
        return;
    }
    // A file with another name is another file's content too: only its name here goes.
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1) {
        int fd = -1;
        do {
            fd = ::openat(dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            if (same(fd)) (void)wipe(fd, st.st_size);
            ::close(fd);
        }
    }
    ::unlinkat(dir, name, 0);
}

}  // namespace

void remove_private_folder(const std::filesystem::path& folder) {
    const std::filesystem::path parent = folder.parent_path();
    const int dir = open_retry(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    remove_private_entry(dir, folder.filename().c_str(), 0);
    ::close(dir);
}

void remove_stale_temporaries(const std::filesystem::path& target, const WriteOptions& options) {
    const std::filesystem::path folder = target.parent_path();
    const std::string base = target.filename().string();
    const int dir = open_retry(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    std::vector<std::string> names = names_in(dir);
    std::erase_if(names, [&](const std::string& name) { return !is_temp_name(name, base, options.temp_suffix); });
    std::lock_guard lock(temp_names_mutex);
    for (const std::string& name : names) discard_stale(dir, name.c_str(), is_private(options));
    ::close(dir);
}

Status write_file_atomic(const std::filesystem::path& path, std::span<const std::byte> bytes,
                         const WriteOptions& options) {
    if (options.create_parents && !path.parent_path().empty()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return fail(ec.message());
    }
    remove_stale_temporaries(path, options);
    auto temp = create_temp(path, options);
    if (!temp) return std::unexpected(std::move(temp.error()));
    // Keeps the file's lock until it has its final name, so that no other save takes it for stale.
    const int lock_holder = ::dup(temp->fd);

    int err = lock_holder < 0 ? errno : 0;
    if (err == 0 && options.exact_mode) err = fchmod_retry(temp->fd, options.mode);
    if (err == 0) err = write_all(temp->fd, bytes.data(), bytes.size());
    if (err == 0) err = fsync_retry(temp->fd);
    // On Linux the descriptor is released even when close reports EINTR; it must not be retried.
    if (::close(temp->fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err == 0) {
        if (auto hook = before_rename_hook.load()) hook(temp->path);
        if (::rename(temp->path.c_str(), path.c_str()) != 0) err = errno;
    }
    // Leave no half-written temporary file behind for the next attempt to trip over.
    if (err != 0) discard_failed(temp->path, lock_holder, is_private(options));
    if (lock_holder >= 0) ::close(lock_holder);
    if (err != 0) return fail(os_error(err));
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

Result<bool> read_file_blocks(const std::filesystem::path& path, std::size_t max_bytes,
                              const std::function<void(std::string_view)>& take) {
    const int fd = open_retry(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(os_error(errno));
    std::size_t read_so_far = 0;
    bool cut = false;
    char buffer[16384];
    for (;;) {
        // One byte past the limit tells a file of exactly `max_bytes` from a longer one.
        const std::size_t room = max_bytes - read_so_far;
        const std::size_t want = room < sizeof buffer ? room + 1 : sizeof buffer;
        ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return fail(os_error(err));
        }
        if (n == 0) break;
        if (std::size_t(n) > room) {
            if (room > 0) take(std::string_view(buffer, room));
            cut = true;
            break;
        }
        read_so_far += std::size_t(n);
        take(std::string_view(buffer, std::size_t(n)));
    }
    ::close(fd);
    return cut;
}

Result<FilePrefix> read_file_prefix(const std::filesystem::path& path, std::size_t max_bytes) {
    FilePrefix out;
    auto cut = read_file_blocks(path, max_bytes, [&](std::string_view block) { out.bytes.append(block); });
    if (!cut) return std::unexpected(cut.error());
    out.cut = *cut;
    return out;
}

Result<std::string> read_file(const std::filesystem::path& path) {
    auto read = read_file_prefix(path, std::numeric_limits<std::size_t>::max() - 1);
    if (!read) return std::unexpected(read.error());
    return std::move(read->bytes);
}

Status sync_to_disk(const std::filesystem::path& path) {
    const int fd = open_retry(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(os_error(errno));
    const int err = fsync_retry(fd);
    ::close(fd);
    if (err != 0) return fail(os_error(err));
    if (const int folder_err = sync_folder_of(path); folder_err != 0) return fail(os_error(folder_err));
    return ok();
}

namespace file_write_testing {
void set_before_rename_hook(void (*hook)(const std::filesystem::path& temp)) { before_rename_hook = hook; }
void set_before_discard_hook(void (*hook)(const std::filesystem::path& temp)) { before_discard_hook = hook; }
}  // namespace file_write_testing

}  // namespace hvx_core
