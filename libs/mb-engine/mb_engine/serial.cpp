// Serial ports for Modbus RTU, opened with the kernel's termios2 interface so that any baud rate can
// be set (BOTHER), not only the fixed Bxxx speeds. <asm/termbits.h> clashes with glibc's
// <termios.h>, so this file includes only the former.
#include <mb_engine/transport.hpp>

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>

namespace mb_engine::transport {
namespace {

OpenError path_error(const std::string& path, std::error_code error) {
    return OpenError{fmt::format("{}: {}", path, error.message()), serial_hint(error)};
}

std::error_code last_error() { return {errno, std::generic_category()}; }

// Raw bytes, the saved frame format, no flow control, the receiver on and modem lines ignored. DTR
// is left as it is. VMIN 1 with VTIME 0: on a non-blocking descriptor a read with nothing there
// fails with EAGAIN at once instead of returning 0, which would read as the end of the stream.
void configure(termios2& tio, const LineSettings& line) {
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CREAD | CLOCAL | serial_frame_flags(line);
    tio.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = line.baud;
    tio.c_ospeed = line.baud;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

unsigned serial_frame_flags(const LineSettings& line) {
    tcflag_t flags = 0;
    switch (line.data_bits) {
        case 5: flags |= CS5; break;
        case 6: flags |= CS6; break;
        case 7: flags |= CS7; break;
        default: flags |= CS8; break;  // 8, and any value that is not 5-7
    }
    if (line.parity == mb_core::Parity::Even) flags |= PARENB;
    if (line.parity == mb_core::Parity::Odd) flags |= PARENB | PARODD;
    if (line.stop_bits == 2) flags |= CSTOPB;
    return flags;
}

std::optional<std::string> serial_hint(std::error_code error) {
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "sudo usermod -aG dialout $USER (uucp on Arch), then log out and back in";
    // TIOCEXCL makes a second open fail with EBUSY.
    if (error == std::errc::device_or_resource_busy) return "another program has the port open";
    return std::nullopt;
}

std::expected<std::unique_ptr<Stream>, OpenError> open_serial(const asio::any_io_executor& ex, const std::string& path,
                                                              const LineSettings& line) {
    // An imported profile may name any file: only a terminal device is ever opened for writing.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::unexpected(path_error(path, last_error()));
    if (!S_ISCHR(st.st_mode)) return std::unexpected(OpenError{fmt::format("{}: not a character device", path), {}});
    if (line.baud == 0) return std::unexpected(OpenError{fmt::format("{}: baud rate 0 is not valid", path), {}});

    Fd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(path_error(path, last_error()));
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(path_error(path, last_error()));
    if (!S_ISCHR(st.st_mode)) return std::unexpected(OpenError{fmt::format("{}: not a character device", path), {}});
    if (!::isatty(fd.get())) return std::unexpected(OpenError{fmt::format("{}: not a terminal", path), {}});
    // Exclusive access: further opens by other programs fail with EBUSY.
    if (::ioctl(fd.get(), TIOCEXCL) != 0) return std::unexpected(path_error(path, last_error()));

    termios2 tio{};
    if (::ioctl(fd.get(), TCGETS2, &tio) != 0) return std::unexpected(path_error(path, last_error()));
    configure(tio, line);
    if (::ioctl(fd.get(), TCSETS2, &tio) != 0) return std::unexpected(path_error(path, last_error()));

    try {
        return descriptor_stream(ex, fd.release());
    } catch (const std::system_error& e) {
        return std::unexpected(path_error(path, e.code()));
    }
}

}  // namespace mb_engine::transport
