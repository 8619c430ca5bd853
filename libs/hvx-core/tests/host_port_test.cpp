#include <hvx_core/host_port.hpp>

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(HostPort, AnIpv6HostGoesInBrackets) {
    struct Case {
        std::string_view host;
        std::string_view written;
    };
    for (const Case& c : {Case{"::1", "[::1]:1883"}, Case{"fe80::1%eth0", "[fe80::1%eth0]:1883"},
                          Case{"127.0.0.1", "127.0.0.1:1883"}, Case{"broker.plant.local", "broker.plant.local:1883"}}) {
        EXPECT_EQ(hvx_core::host_port(c.host, 1883), c.written) << c.host;
        EXPECT_EQ(hvx_core::bracketed_host(c.host), c.written.substr(0, c.written.rfind(':'))) << c.host;
    }
}

}  // namespace
