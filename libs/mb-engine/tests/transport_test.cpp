// Opening links: serial ports on pseudo-terminals (the kernel's termios2 is read back to check
// the line settings), TCP on loopback, and the guards of each kind.
#include <mb_engine/transport.hpp>

#include <hvx_test/support.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

// Only the kernel's termios2 here; glibc's <termios.h> (and <pty.h>) would clash with it.
#include <asm/termbits.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using mb_core::Parity;
using mb_engine::LineSettings;
using mb_engine::TransportProfile;
using mb_engine::transport::OpenError;
using mb_engine::transport::OpenResult;

// A pseudo-terminal pair; the slave's path stands in for a serial port.
struct Pty {
    // Stays negative when no terminal could be opened; the destructor tests the sign, so such a
    // pair closes nothing.
    int master = -1;
    // Filled in only when each step of the constructor has worked, so an empty path tells a test
    // that the pair could not be made.
    std::string slave;
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The slave side cannot be opened before grantpt and unlockpt have run. An early return
        // still leaves a constructed object, so the destructor closes a master that did open.
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        char name[128];
        if (::ptsname_r(master, name, sizeof name) == 0) slave = name;
    }
    ~Pty() {
        if (master >= 0) ::close(master);
    }
    // Terminal settings belong to the device and not to a descriptor, so a second descriptor
    // opened by path reads what the code under test has set through its own.
    termios2 settings() const {
        termios2 t{};
        const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::ioctl(fd, TCGETS2, &t);
        ::close(fd);
        return t;
    }
};

// Runs one opening on `context`, which must outlive the stream it gives.
OpenResult run_open(asio::io_context& context, const std::function<asio::awaitable<OpenResult>()>& open) {
    // Stays empty when the coroutine does not reach its end, be it for the time limit or for an
    // exception, which `detached` drops. The check after the run turns that into an ordinary
    // error.
    std::optional<OpenResult> result;
    // A context that has run out of work stays stopped, and a later run would return at once.
    // Tests that open several links on one context depend on this restart.
    context.restart();
    asio::co_spawn(context, [&]() -> asio::awaitable<void> { result.emplace(co_await open()); }, asio::detached);
    // The 10 s are a ceiling: run_for returns as soon as no work is left. It lies well above the
    // limits the tests pass in (200 ms and 3 s), so an opening that keeps its own limit ends
    // first.
    context.run_for(10s);
    if (!result) return std::unexpected(OpenError{"did not finish", {}});
    return std::move(*result);
}

TEST(Serial, FrameFormatBits) {
    // The whole flag word is compared, so a bit too many fails like a missing one. Even parity is
    // PARENB alone and odd parity adds PARODD. The last row shows that 0 data bits also open as 8,
    // and 0 stop bits as one.
    const struct {
        LineSettings line;
        tcflag_t flags;
    } cases[] = {
        {{9600, 8, Parity::None, 1}, CS8},
        {{9600, 7, Parity::Even, 2}, CS7 | PARENB | CSTOPB},
        {{9600, 6, Parity::Odd, 1}, CS6 | PARENB | PARODD},
        {{9600, 5, Parity::None, 1}, CS5},
        {{9600, 9, Parity::None, 3}, CS8},  // 9 data bits open as 8; only 2 means two stop bits
        {{9600, 0, Parity::Even, 0}, CS8 | PARENB},
    };
    for (const auto& c : cases) EXPECT_EQ(mb_engine::transport::serial_frame_flags(c.line), c.flags) << c.line.fmt();
}

// A pseudo-terminal keeps the speed and stop bits it is given but always reports 8 data bits
// without parity, so the frame format is checked above and the rest on the terminal itself.
TEST(Serial, OpensRawExclusiveAtAnyBaudRate) {
    const struct {
        LineSettings line;
        bool two_stop;
    } cases[] = {
        {{9600, 8, Parity::None, 1}, false},
        {{12345, 7, Parity::Even, 2}, true},  // any baud rate, not only the standard ones
        {{57600, 5, Parity::Odd, 1}, false},
    };
    // Each row gets a fresh terminal, so settings left by one row cannot make the next one pass.
    for (const auto& c : cases) {
        Pty pty;
        ASSERT_FALSE(pty.slave.empty());
        // Declared before the stream, so the stream is destroyed first, while the context behind
        // its executor still exists.
        asio::io_context context(1);
        auto stream = mb_engine::transport::open_serial(context.get_executor(), pty.slave, c.line);
        ASSERT_TRUE(stream) << stream.error().message;
        // Read while the stream is still open, so these are the settings in force during use.
        const termios2 t = pty.settings();
        EXPECT_EQ(t.c_ospeed, c.line.baud);
        EXPECT_EQ(t.c_ispeed, c.line.baud);
        // BOTHER makes the kernel take the rate as a plain number from the speed fields instead of
        // from a B constant. It is expected for 9600 and 57600 too, though constants exist for
        // both.
        EXPECT_EQ(t.c_cflag & CBAUD, tcflag_t(BOTHER));
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop);
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << "no flow control";
        // ICANON would hold bytes back until a line end, ECHO would send received bytes back to
        // the device, and ISIG would turn a received 0x03 into an interrupt.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw";
        // With output processing on, the terminal could rewrite bytes on their way out, such as
        // 0x0A into 0x0D 0x0A.
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        // IXON would swallow 0x11 and 0x13 as flow control, and ICRNL would turn 0x0D into 0x0A;
        // binary frames may hold each of these values.
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);

        // The port is held exclusively.
        int exclusive = 0;
        const int fd = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::ioctl(fd, TIOCGEXCL, &exclusive);
        ::close(fd);
        EXPECT_EQ(exclusive, 1);
    }
}

// The test plays the device through the master side: what the stream writes is read there, and
// what is written there reaches the stream.
TEST(Serial, BytesTravelBothWays) {
    Pty pty;
    asio::io_context context(1);
    auto stream = mb_engine::transport::open_serial(context.get_executor(), pty.slave, {19200, 8, Parity::Even, 1});
    ASSERT_TRUE(stream) << stream.error().message;
    std::uint8_t buffer[8];
    std::error_code error;
    // read_ready does not wait. Zero bytes alone would be ambiguous, so the error code has to tell
    // an idle line from a closed one.
    EXPECT_EQ((*stream)->read_ready(buffer, error), 0u);
    EXPECT_EQ(error, asio::error::would_block) << "nothing there is not the end of the stream";
    const std::uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
    // Optional, because a default error code already means success; only has_value() shows that
    // the write has finished.
    std::optional<std::error_code> written;
    std::optional<mb_engine::transport::ReadResult> read;
    // Write and read share one coroutine, so the read starts only after the write has completed.
    asio::co_spawn(context, [&]() -> asio::awaitable<void> {
        written = co_await (*stream)->write_all(frame);
        read = co_await (*stream)->read_some(buffer);
    }, asio::detached);
    // Steps the runtime until `done` holds, for at most 5 s.
    auto run_until = [&](const std::function<bool()>& done) {
        // run_one_for runs at most one handler and gives up after 100 ms without one, so the
        // condition and the deadline are checked again and again. Stepping like this lets the test
        // act as the device between the write and the read.
        for (const auto until = std::chrono::steady_clock::now() + 5s; !done() && std::chrono::steady_clock::now() < until;)
            context.run_one_for(100ms);
    };
    run_until([&] { return written.has_value(); });
    ASSERT_TRUE(written);
    EXPECT_FALSE(*written);
    std::uint8_t seen[16];
    // Exactly 8 bytes: the frame ends in 0x0A, which output processing could have expanded to two
    // bytes, making 9.
    EXPECT_EQ(::read(pty.master, seen, sizeof seen), 8);
    // Two bytes are fewer than the 8 that `buffer` holds, so read_some must hand over what has
    // arrived instead of waiting until the buffer is full.
    EXPECT_EQ(::write(pty.master, "\x01\x83", 2), 2);
    run_until([&] { return read.has_value(); });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, 2u);
    EXPECT_EQ(buffer[1], 0x83);
}

TEST(Serial, RefusesWhatIsNotATerminal) {
    hvx_test::TempDir dir;
    hvx_test::write_text(dir / "plain", "keep me");
    asio::io_context context(1);
    const LineSettings line{9600, 8, Parity::None, 1};

    auto file = mb_engine::transport::open_serial(context.get_executor(), (dir / "plain").string(), line);
    ASSERT_FALSE(file);
    // The whole error is compared, so the hint must be empty as well as the text right.
    EXPECT_EQ(file.error(), (OpenError{(dir / "plain").string() + ": not a character device", {}}));
    // A refused path must be left as it was: opening may neither truncate the file nor write to
    // it.
    EXPECT_EQ(hvx_test::read_text(dir / "plain"), "keep me");

    // /dev/null is a character device, so it gets past the check that stopped the plain file and
    // has to be refused by the next one.
    auto null = mb_engine::transport::open_serial(context.get_executor(), "/dev/null", line);
    ASSERT_FALSE(null);
    EXPECT_EQ(null.error().message, "/dev/null: not a terminal");

    auto missing = mb_engine::transport::open_serial(context.get_executor(), (dir / "ttyUSB9").string(), line);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message,
              (dir / "ttyUSB9").string() + ": " + std::make_error_code(std::errc::no_such_file_or_directory).message());
    EXPECT_EQ(missing.error().hint, std::nullopt);
}

// The hint follows from the error code alone, so no port is needed here. A kind without advice
// gives no hint at all, not an empty text.
TEST(Serial, HintsByErrorKind) {
    EXPECT_EQ(mb_engine::transport::serial_hint(std::make_error_code(std::errc::permission_denied)),
              "sudo usermod -aG dialout $USER (uucp on Arch), then log out and back in");
    EXPECT_EQ(mb_engine::transport::serial_hint(std::make_error_code(std::errc::device_or_resource_busy)),
              "another program has the port open");
    EXPECT_EQ(mb_engine::transport::serial_hint(std::make_error_code(std::errc::no_such_device)), std::nullopt);
}

// A listener on 127.0.0.1 that accepts nothing.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // In host byte order, and known only once the constructor has bound the socket.
    std::uint16_t port = 0;
    // The kernel completes the handshake for connections waiting in the backlog, so a client
    // connects although accept is never called here.
    explicit Listener(int backlog = 8) {
        // Zeroed, so the port asked for is 0 and the kernel picks a free one; getsockname then
        // tells which. No fixed port can clash with another process.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, backlog);
        // Goes in as the size of the buffer and comes back as the size used, so it must be set
        // before the call.
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(fd); }
};

TEST(Tcp, ConnectsByName) {
    asio::io_context context(1);
    // Listens on IPv4 only. Where localhost resolves to ::1 as well, the opening has to get past
    // that refused address to the one that answers.
    Listener listener;
    auto opened = run_open(context, [&] { return mb_engine::transport::open_tcp("localhost", listener.port, 3000ms); });
    ASSERT_TRUE(opened) << opened.error().message;
}

TEST(Tcp, AWriteLargerThanTheSendBufferWaitsAndThenBytesComeBack) {
    // The connected socket watches for reads alone; a write that fills the send buffer must still
    // wait for room and finish.
    asio::io_context context(1);
    Listener listener;
    // A small receive buffer on the peer's side: the write is far larger than both buffers hold.
    const int small = 64 << 10;
    ::setsockopt(listener.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Connects only after the buffer size is set, because an accepted socket inherits it from the
    // listener.
    auto opened = run_open(context, [&] { return mb_engine::transport::open_tcp("127.0.0.1", listener.port, 3000ms); });
    ASSERT_TRUE(opened) << opened.error().message;
    // 16 MiB, against the 64 KiB asked for on the receiving side.
    const std::size_t total = 16u << 20;
    // A plain integer shared by two threads. The test reads it only before the promise lets the
    // peer start and again after the join, so the accesses never overlap; a read in between would
    // be a data race.
    std::size_t received = 0;
    std::promise<void> waiting;
    // The thread refers to locals of the test, so it must be joined before they go out of scope.
    // The future is moved into the lambda and so belongs to the thread.
    std::thread peer([&, started = waiting.get_future()] {
        const int fd = ::accept(listener.fd, nullptr, nullptr);
        started.wait();  // reads only once the write waits for room
        std::vector<std::uint8_t> chunk(65536);
        // An end of stream or an error leaves the count short of `total`, which the comparison at
        // the end reports.
        while (received < total) {
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n <= 0) break;
            received += std::size_t(n);
        }
        // Sent only after the last byte has arrived, so the reply also shows that reading still
        // works on a socket whose write had to wait.
        const std::uint8_t answer[] = {1, 2, 3};
        [[maybe_unused]] const ssize_t sent = ::write(fd, answer, sizeof answer);
        ::close(fd);
    });
    std::error_code written;
    std::vector<std::uint8_t> reply;
    // run_open has left the context stopped, so without this the poll below would do nothing.
    context.restart();
    asio::co_spawn(
        context,
        [&]() -> asio::awaitable<void> {
            // Lives in the coroutine frame, so the buffer stays valid while the write is
            // suspended.
            const std::vector<std::uint8_t> bytes(total, 0x5A);
            written = co_await (*opened)->write_all(bytes);
            std::array<std::uint8_t, 16> into{};
            // TCP may deliver the three bytes in pieces, so they are gathered. Zero bytes means
            // that nothing more comes, and the break keeps that from looping for ever.
            while (reply.size() < 3) {
                const auto got = co_await (*opened)->read_some(into);
                if (got.bytes == 0) break;
                reply.insert(reply.end(), into.begin(), into.begin() + std::ptrdiff_t(got.bytes));
            }
        },
        asio::detached);
    context.poll();  // the write fills both buffers and waits
    // The peer is still held by the promise; setting it before this check would make the count
    // unpredictable.
    EXPECT_EQ(received, 0u);
    waiting.set_value();
    context.run_for(20s);
    (*opened)->close();
    // The stream is closed before the join, so a peer still blocked in its read is released even
    // when the transfer failed.
    peer.join();
    EXPECT_FALSE(written) << written.message();
    EXPECT_EQ(received, total);
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(Tcp, RefusedAddressGivesTheSystemText) {
    asio::io_context context(1);
    const hvx_test::RefusingPort refusing;
    const std::uint16_t port = refusing.port();
    // An IPv6 host is written in brackets before the port (nothing listens on [::1] at that port).
    for (const auto& [host, shown] : {std::pair{"127.0.0.1", "127.0.0.1"}, std::pair{"::1", "[::1]"}}) {
        // Both rounds share one context. The brackets keep the colons of an IPv6 address apart
        // from the one before the port.
        auto opened = run_open(context, [&] { return mb_engine::transport::open_tcp(host, port, 3000ms); });
        ASSERT_FALSE(opened) << host;
        EXPECT_EQ(opened.error(), (OpenError{std::string(shown) + ":" + std::to_string(port) + ": " +
                                                 std::make_error_code(std::errc::connection_refused).message(),
                                             {}}));
    }
}

TEST(Tcp, NoAnswerWithinTheLimit) {
    asio::io_context context(1);
    const hvx_test::SilentPort silent;
    // The opening's own 200 ms must end this, long before run_open gives up after 10 s; the text
    // quotes the limit passed in.
    auto opened = run_open(context, [&] { return mb_engine::transport::open_tcp("127.0.0.1", silent.port(), 200ms); });
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message, "127.0.0.1:" + std::to_string(silent.port()) + ": no answer in 200 ms");
}

TEST(OpenTransport, GuardsOfEachKind) {
    asio::io_context context(1);
    const mb_engine::transport::Env no_ssh;
    const TransportProfile simulator{TransportProfile::Simulator{"m.mbmap.json", 1, "127.0.0.1:5020", true, std::nullopt}};
    auto sim = run_open(context, [&] { return mb_engine::transport::open_transport("s", simulator, no_ssh, 3000ms); });
    ASSERT_FALSE(sim);
    EXPECT_EQ(sim.error(), (OpenError{"a simulator connection serves, it does not dial", {}}));

    const mb_engine::SshProfile ssh{"bastion", 22, "me", {}};
    // The address is complete enough to dial directly, so the expected text shows that the SSH
    // part is not skipped in favour of a plain connection.
    const TransportProfile tunnelled{TransportProfile::Tcp{"10.0.0.5", 502, ssh}};
    auto tunnel = run_open(context, [&] { return mb_engine::transport::open_transport("t", tunnelled, no_ssh, 3000ms); });
    ASSERT_FALSE(tunnel);
    EXPECT_EQ(tunnel.error(), (OpenError{"SSH tunnels are not set up in this engine (no known-hosts file)", {}}));
}

}  // namespace
