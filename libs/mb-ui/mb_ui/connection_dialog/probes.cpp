// The serial-port and TCP tests of the connection dialog: each opens once and closes at once, and
// turns a failure into a headline and a hint the user can act on.
#include <mb_ui/connection_dialog/serial_ports.hpp>

#include <mb_engine/transport.hpp>

#include <hvx_core/host_port.hpp>

#include <fmt/format.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace mb_ui::connection_dialog {
namespace {

// Tests an endpoint by really opening it and reports the result as a TestOutcome. The serial test
// first examines the path and a descriptor of its own, closes that, and then lets the engine open
// the port with the line settings. The TCP test resolves the host and tries the addresses in order
// until one connects. Helpers below the two tests return either nothing, meaning carry on, or the
// failure, and both tests block their caller until they have an answer. The two functions at the
// end run a test and send its outcome through the given reply channel.
std::string short_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

TestOutcome busy(const std::string& name) { return {name + " is busy", "another program has the port open", false, false}; }

// The error number decides first and `text` is the fallback. The engine's open reports a message
// without a number, so it arrives here with error 0 and a port in use is recognised by the word
// "busy" in that message.
TestOutcome open_failure(const std::string& path, int error, const std::string& text) {
    const std::string name = short_name(path);
    if (error == ENOENT || error == ENODEV || error == ENXIO) return {path + " not found", "unplugged? press Rescan", false, false};
    if (error == EBUSY) return busy(name);
    if (error == EACCES || error == EPERM)
        return {"Permission denied opening " + path, "add your user to dialout, then log out and back in", false, true};
    if (text.find("busy") != std::string::npos) return busy(name);
    return {"Could not open " + name, text, false, false};
}

// Connects the socket within `limit`; the system's text of what went wrong otherwise.
std::optional<std::string> connect_socket(int fd, const addrinfo& address, std::chrono::milliseconds limit) {
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return std::nullopt;
    if (errno != EINPROGRESS) return std::strerror(errno);
    // A non-blocking connect that is still under way makes the socket writable when it ends,
    // whether it succeeded or failed, so poll gives the time limit but not the result.
    pollfd p{fd, POLLOUT, 0};
    int ready = 0;
    // A signal that interrupts the wait says nothing about the connection, so the poll is started
    // again.
    do ready = ::poll(&p, 1, static_cast<int>(limit.count()));
    while (ready < 0 && errno == EINTR);
    if (ready == 0) return std::strerror(ETIMEDOUT);
    if (ready < 0) return std::strerror(errno);
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR holds the result of the finished connect: 0 for connected, else an errno value such
    // as ECONNREFUSED.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return std::strerror(errno);
    if (error != 0) return std::strerror(error);
    return std::nullopt;
}

std::optional<std::string> connect_within(const addrinfo& address, std::chrono::milliseconds limit) {
    // Without SOCK_NONBLOCK the connect call itself would block for the system's own timeout and
    // `limit` would have no effect.
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) return std::strerror(errno);
    // The failure text is already a string of its own here, so closing the descriptor cannot
    // change it through errno.
    auto failure = connect_socket(fd, address, limit);
    ::close(fd);
    return failure;
}

// The checks of an open port whose failures have a hint: a terminal device, held exclusively.
std::optional<TestOutcome> refuse_port(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return open_failure(path, errno, std::strerror(errno));
    if (!S_ISCHR(st.st_mode) || !::isatty(fd)) return TestOutcome{"Could not open " + short_name(path), "not a serial port", false, false};
    // TIOCEXCL makes further opens of the terminal fail with EBUSY, which is why the caller closes
    // this descriptor before the engine opens the same path.
    if (::ioctl(fd, TIOCEXCL) != 0) return open_failure(path, errno, std::strerror(errno));
    return std::nullopt;
}

}  // namespace

TestOutcome serial_test_outcome(const std::string& path, const mb_core::LineSettings& line) {
    const std::string name = short_name(path);
    // Anything but a character device is refused before it is opened at all.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return open_failure(path, errno, std::strerror(errno));
    if (!S_ISCHR(st.st_mode)) return {"Could not open " + name, "not a serial port", false, false};
    // O_NOCTTY keeps the port from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting for a carrier signal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return open_failure(path, errno, std::strerror(errno));
    const std::optional<TestOutcome> refused = refuse_port(fd, path);
    ::close(fd);
    if (refused) return *refused;
    // Then the engine's own open, which sets the line as a connection will.
    asio::io_context io;
    auto opened = mb_engine::transport::open_serial(io.get_executor(), path, line);
    if (!opened) return open_failure(path, 0, opened.error().message);
    return {fmt::format("Port opened \u00B7 {} at {} {}", name, line.baud, line.fmt()), "devices are probed once connected",
            true, false};
}

TestOutcome tcp_test_outcome(const std::string& host, std::uint16_t port, std::chrono::milliseconds attempt) {
    // The clock starts before the name lookup, so the time shown on success includes the lookup
    // and any addresses that failed first.
    const auto start = std::chrono::steady_clock::now();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int resolved = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (resolved != 0)
        return {"Could not resolve " + host, resolved == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(resolved), false, false};
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    std::string last = "no address";
    // Each address gets the full `attempt`: with 2 silent addresses and 3000 ms the test takes
    // about 6 seconds. The hint of a failed test is the text of the last address tried.
    for (const addrinfo* a = found; a; a = a->ai_next) {
        auto failure = connect_within(*a, attempt);
        if (!failure) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            return {"Connected", fmt::format("{} ms", ms.count()), true, false};
        }
        last = std::move(*failure);
    }
    return {fmt::format("Could not connect to {}", hvx_core::host_port(host, port)), last, false, false};
}

void test_serial_port(hvx_core::Sender<TestOutcome> reply, std::string path, mb_core::LineSettings line) {
    (void)reply.send(serial_test_outcome(path, line));
}

void test_tcp_endpoint(hvx_core::Sender<TestOutcome> reply, std::string host, std::uint16_t port) {
    (void)reply.send(tcp_test_outcome(host, port));
}

}  // namespace mb_ui::connection_dialog
