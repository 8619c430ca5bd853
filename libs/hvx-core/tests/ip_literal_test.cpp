#include <hvx_core/ip_literal.hpp>

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(IpLiteral, AddressesAgainstNames) {
    struct Case {
        std::string_view host;
        bool literal;
    };
    for (const Case& c : {Case{"127.0.0.1", true}, Case{"::1", true}, Case{"fe80::1:2", true},
                          Case{"::ffff:10.0.0.1", true}, Case{"010.0.0.1", false}, Case{"10.0.0", false},
                          Case{"[::1]", false}, Case{"plc-7.plant.local", false}, Case{"", false}})
        EXPECT_EQ(hvx_core::is_ip_literal(c.host), c.literal) << c.host;
}

}  // namespace
