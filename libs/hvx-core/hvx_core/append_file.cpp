#include <hvx_core/append_file.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace hvx_core {

Result<int> create_new_private_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    return fd;
}

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

void AppendFile::adopt(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    buffer_.reserve(capacity_);
}

Status AppendFile::write(std::string_view bytes) {
    size_ += bytes.size();
    if (buffer_.size() + bytes.size() > capacity_)
        if (auto ok = flush(); !ok) return ok;
    if (bytes.size() >= capacity_) return write_all(bytes);
    buffer_.append(bytes);
    return ok();
}

Status AppendFile::flush() {
    auto written = write_all(buffer_);
    buffer_.clear();
    return written;
}

Status AppendFile::write_all(std::string_view bytes) {
    if (bytes.empty()) return ok();
    if (fd_ < 0) return fail(std::strerror(EBADF));
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(std::strerror(n < 0 ? errno : EIO));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ok();
}

}  // namespace hvx_core
