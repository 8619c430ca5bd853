// The test suites' loopback ports: a reserved port nobody gets from the kernel but a server that
// asks for it by number with SO_REUSEADDR, a port that refuses connections, the ready line of a
// peer that says its port, and mosquitto moving to another port when it finds its port taken.
#include <hvx_test/mosquitto_process.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// A socket bound to 127.0.0.1:`port` (0: any), listening; -1 with errno when the bind fails.
int listen_on(std::uint16_t port, bool reuse_address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    if (reuse_address) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

TEST(ReservedPort, OnlyAServerAskingForItByNumberWithReuseAddressGetsIt) {
    const std::uint16_t port = hvx_test::reserved_tcp_port();
    EXPECT_EQ(hvx_test::dial_loopback(port), -1) << "nothing listens there";
    // Held in TIME_WAIT: taken for a plain bind, so the kernel's own choice of a port skips it too.
    EXPECT_EQ(listen_on(port, false), -1);
    EXPECT_EQ(errno, EADDRINUSE);

    const int server = listen_on(port, true);
    ASSERT_GE(server, 0) << "SO_REUSEADDR binds it at once";
    const int client = hvx_test::dial_loopback(port);
    EXPECT_GE(client, 0);
    ::close(client);
    ::close(server);
}

TEST(RefusingPort, RefusesConnectionsAndCannotBeListenedOn) {
    const hvx_test::RefusingPort refusing;
    EXPECT_NE(refusing.port(), 0);
    EXPECT_EQ(hvx_test::dial_loopback(refusing.port()), -1);
    EXPECT_EQ(listen_on(refusing.port(), true), -1);
    EXPECT_EQ(errno, EADDRINUSE);
}

TEST(ReadyPort, ThePortOfAReadyLine) {
    const struct {
        const char* line;
        std::uint16_t port;
    } cases[] = {
        {"ready 4840", 4840}, {"ready 65535", 65535}, {"ready 65536", 0}, {"ready", 0},  {"ready ", 0},
        {"ready 12x", 0},     {"ready -1", 0},        {"suspended", 0},   {"", 0},       {"ready  80", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(hvx_test::ready_port(c.line), c.port) << '"' << c.line << '"';
}

TEST(MosquittoProcess, APortFoundTakenIsFollowedByAnother) {
    if (!hvx_test::have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    const int squatter = listen_on(0, true);
    ASSERT_GE(squatter, 0);
    const std::uint16_t taken = hvx_test::local_port(squatter);
    const std::uint16_t reserved = hvx_test::reserved_tcp_port();
    std::vector<std::uint16_t> tried;
    const hvx_test::MosquittoProcess broker(
        [&](std::uint16_t port) {
            tried.push_back(port);
            return "listener " + std::to_string(port) + " 127.0.0.1\nallow_anonymous true\npersistence false\n";
        },
        [&, ports = std::vector{reserved, taken}]() mutable {
            const std::uint16_t next = ports.back();
            ports.pop_back();
            return next;
        });
    ASSERT_TRUE(broker.running()) << broker.log();
    EXPECT_EQ(tried, (std::vector{taken, reserved}));
    EXPECT_EQ(broker.port(), reserved);
    const int client = hvx_test::dial_loopback(reserved);
    EXPECT_GE(client, 0);
    ::close(client);
    ::close(squatter);
}

}  // namespace
