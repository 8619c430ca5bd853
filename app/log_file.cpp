/*
 * Appends log records to a file through a descriptor that stays open from the first record until a
 * rotation or the destructor. A write holds the mutex for the whole record, so records from
 * several threads do not mix and a rotation falls between two of them. The byte count starts at
 * the file's length on opening and decides when to rotate.
 */
#include "log_file.hpp"

#include <hvx_core/utf8.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvex {
LogFile::LogFile(std::filesystem::path path, std::uint64_t max_len) : path_(std::move(path)), max_len_(max_len) {}

LogFile::~LogFile() { close_file(); }

std::uint64_t LogFile::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

void LogFile::close_file() {
    if (fd_ >= 0) ::close(fd_);
    // The -1 makes the next ensure_open open the path again.
    fd_ = -1;
}

hvx_core::Result<int> LogFile::ensure_open() {
    if (fd_ >= 0) return fd_;
    if (path_.has_parent_path()) {
        std::error_code ec;
        // create_directories uses 0777 before the umask, as a shell's mkdir -p does.
        std::filesystem::create_directories(path_.parent_path(), ec);
        if (ec) return hvx_core::fail(ec.message());
    }
    int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return hvx_core::fail(std::strerror(errno));
    struct stat st{};
    // Bytes from an earlier run count towards the limit too; if the length cannot be read,
    // counting starts at 0.
    written_ = ::fstat(fd, &st) == 0 ? std::uint64_t(st.st_size) : 0;
    fd_ = fd;
    return fd_;
}

void LogFile::write(std::string_view record) {
    if (record.empty()) return;
    std::lock_guard lock(mutex_);
    if (!ensure_open()) return;
    // With a limit of 1000 and 990 bytes written, a record of 10 still fits and one of 11 rotates.
    // An empty file takes a record of any length.
    if (written_ != 0 && written_ + record.size() > max_len_) {
        // Closed before the move, since an open descriptor would follow the file to its new name.
        close_file();
        std::filesystem::path older = path_;
        older += ".1";
        std::error_code ec;
        std::filesystem::rename(path_, older, ec);  // a failed move is ignored: the file keeps growing
        written_ = 0;
        // Opening reads the length again, so after a failed move the count is the old file's, not
        // 0.
        if (!ensure_open()) return;
    }
    const char* data = record.data();
    std::size_t left = record.size();
    while (left > 0) {
        // One call may take just part of the record, so the loop goes on with the rest.
        ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // dropped; `written` keeps counting what reached the file
        }
        data += n;
        left -= std::size_t(n);
        written_ += std::uint64_t(n);
    }
}

hvx_core::log::Filter filter_from_env(const std::optional<std::string>& halvex_log) {
    if (!halvex_log || !hvx_core::utf8::valid(*halvex_log)) return hvx_core::log::Filter::default_filter();
    if (auto parsed = hvx_core::log::Filter::parse(*halvex_log)) return *parsed;
    return hvx_core::log::Filter::default_filter();
}

}  // namespace halvex
