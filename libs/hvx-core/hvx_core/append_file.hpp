// A data file that a recorder appends to: created new and owner-only without following a link
// (a recording may hold credentials and payloads other users must not read), written through a
// buffer of its own so that a busy source does not cost a system call per record. It uses no
// process-wide state, so a recorder left running at exit may still use it.
#pragma once

#include <hvx_core/result.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace hvx_core {

// Opens `path` as a new file: O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600. The descriptor, or the
// operating system's text.
Result<int> create_new_private_file(const std::filesystem::path& path);

class AppendFile {
public:
    explicit AppendFile(std::size_t buffer_bytes = 8192) : capacity_(buffer_bytes) {}
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();

    // Takes an open descriptor over; the file closes it.
    void adopt(int fd);
    bool open() const { return fd_ >= 0; }

    // Buffers `bytes`, writing the buffer out first when they do not fit; a piece as large as the
    // buffer goes out at once. Errors are the operating system's text.
    Status write(std::string_view bytes);
    Status write(std::span<const std::uint8_t> bytes) {
        return write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // Writes the buffer out (no fsync).
    Status flush();
    // The bytes taken so far, buffered or written.
    std::uint64_t size() const { return size_; }

private:
    Status write_all(std::string_view bytes);

    std::size_t capacity_;
    int fd_ = -1;
    std::string buffer_;
    std::uint64_t size_ = 0;
};

}  // namespace hvx_core
