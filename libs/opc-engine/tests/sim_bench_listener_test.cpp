// The bench's listening socket: loopback only, and a move to a port the system picks only when the
// usual port is refused for itself, never for any other failure.
#include <opc_engine/sim/loopback_listener.hpp>

#include <hvx_test/log_capture.hpp>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace {

using opc_engine::sim::listen_on_loopback;
using opc_engine::sim::port_refused;

// A listener of "another program" on a port the system chose.
struct TakenPort {
    asio::io_context io;
    asio::ip::tcp::acceptor holder{io, {asio::ip::make_address("127.0.0.1"), 0}};
    std::uint16_t port() const { return holder.local_endpoint().port(); }
};

TEST(SimBenchListener, OnlyTheErrorsOfThePortItselfAllowAnotherPort) {
    struct Case {
        std::error_code error;
        bool refused;
    };
    const Case cases[] = {
        {{EADDRINUSE, std::system_category()}, true},  {{EACCES, std::system_category()}, true},
        {{EADDRINUSE, std::generic_category()}, true}, {asio::error::address_in_use, true},
        {asio::error::access_denied, true},            {{EADDRNOTAVAIL, std::system_category()}, false},
        {{EMFILE, std::system_category()}, false},     {{EAFNOSUPPORT, std::system_category()}, false},
        {{EADDRINUSE, asio::error::get_misc_category()}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(port_refused(c.error), c.refused) << c.error.message();
}

TEST(SimBenchListener, ATakenPortMovesToAFreeOne) {
    TakenPort taken;
    hvx_test::LogCapture log("warn");
    auto listening = listen_on_loopback(taken.io, "127.0.0.1", taken.port(), true);
    ASSERT_TRUE(listening) << listening.error();
    const auto bound = (*listening)->local_endpoint();
    EXPECT_TRUE(bound.address().is_loopback());
    EXPECT_NE(bound.port(), taken.port());
    EXPECT_NE(bound.port(), 0);
    const auto warned = log.matching("the bench port is taken; using any free port");
    ASSERT_EQ(warned.size(), 1u) << log.all();
    EXPECT_NE(warned[0].find(std::to_string(taken.port())), std::string::npos) << warned[0];
}

TEST(SimBenchListener, ATakenPortIsReportedWhenNoOtherPortIsWanted) {
    TakenPort taken;
    auto listening = listen_on_loopback(taken.io, "127.0.0.1", taken.port(), false);
    ASSERT_FALSE(listening);
    EXPECT_EQ(listening.error(), "simulator I/O error while binding the listening socket: " +
                                     std::error_code(EADDRINUSE, std::system_category()).message());
}

// Out of file descriptors: the socket cannot even be made. That is no reason to try another port.
TEST(SimBenchListener, AFailureOtherThanThePortIsReportedAsItself) {
    TakenPort taken;
    hvx_test::LogCapture log("warn");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest_free = ::dup(0);
    ASSERT_GE(lowest_free, 0);
    ::close(lowest_free);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    auto listening = listen_on_loopback(taken.io, "127.0.0.1", taken.port(), true);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_FALSE(listening);
    EXPECT_EQ(listening.error(), "simulator I/O error while binding the listening socket: " +
                                     std::error_code(EMFILE, std::system_category()).message());
    EXPECT_TRUE(log.matching("the bench port is taken").empty()) << log.all();
}

TEST(SimBenchListener, OnlyLoopbackAddressesAreBound) {
    asio::io_context io;
    for (const char* host : {"0.0.0.0", "::", "192.0.2.10", "::ffff:127.0.0.1"}) {
        auto listening = listen_on_loopback(io, host, 0, true);
        ASSERT_FALSE(listening) << host;
        EXPECT_EQ(listening.error(), "simulator could not start: the bench server listens on loopback only") << host;
    }
    auto v4 = listen_on_loopback(io, "127.0.0.1", 0, false);
    ASSERT_TRUE(v4) << v4.error();
    EXPECT_EQ((*v4)->local_endpoint().address().to_string(), "127.0.0.1");
}

}  // namespace
