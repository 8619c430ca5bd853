/*
 * Tests the parsing of endpoint URLs into host, port and path, the refusal of malformed ones, and
 * the way back from the parts to text.
 */
#include <ua/wire/url.hpp>

#include <gtest/gtest.h>

namespace {

using ua::wire::EndpointUrl;
using ua::wire::parse_endpoint_url;

// A missing port becomes 4840, and a missing path stays empty. The scheme is matched without
// regard to case. IPv6 hosts lose their brackets but keep the zone after "%".
TEST(EndpointUrl, AcceptsHostsPortsAndPaths) {
    struct Case {
        const char* url;
        EndpointUrl want;
    };
    const Case cases[] = {
        {"opc.tcp://localhost", {"localhost", 4840, ""}},
        {"opc.tcp://plc-1.example:4841/UA/Server", {"plc-1.example", 4841, "/UA/Server"}},
        {"OPC.TCP://10.0.0.5:48010", {"10.0.0.5", 48010, ""}},
        {"opc.tcp://[::1]:4842/x", {"::1", 4842, "/x"}},
        {"opc.tcp://[fe80::1%eth0]:4840", {"fe80::1%eth0", 4840, ""}},
        {"opc.tcp://[fe80::1%2]:4840/ua", {"fe80::1%2", 4840, "/ua"}},
        {"opc.tcp://[fe80::1%br-lan.10]", {"fe80::1%br-lan.10", 4840, ""}},
    };
    for (const auto& c : cases) {
        auto got = parse_endpoint_url(c.url);
        ASSERT_TRUE(got) << c.url << ": " << got.error().text;
        EXPECT_EQ(*got, c.want) << c.url;
    }
}

// The list covers wrong schemes, missing hosts, ports outside 1 to 65535 or with trailing letters,
// broken brackets, bracketed text that is no IPv6 address, and spaces.
TEST(EndpointUrl, RefusesOtherSchemesAndBadAuthorities) {
    for (const char* url : {"http://localhost:4840", "opc.https://host", "opc.tcp://", "opc.tcp://:4840",
                            "opc.tcp://host:", "opc.tcp://host:0", "opc.tcp://host:65536", "opc.tcp://host:12a",
                            "opc.tcp://[::1", "opc.tcp://[]:4840", "opc.tcp://[::1]x", "opc.tcp://ho st",
                            "opc.tcp://host/a b", "opc.tcp://[host]:1", "opc.tcp://[%eth0]:1",
                            "opc.tcp://[fe80::x%eth0]:1", "opc.tcp://[fe80::1%et h0]:1"}) {
        auto got = parse_endpoint_url(url);
        ASSERT_FALSE(got) << url;
        EXPECT_EQ(got.error().status, ua::status::Bad_TcpEndpointUrlInvalid);
        // The text quotes the URL as it was given.
        EXPECT_EQ(got.error().text,
                  std::string("Bad_TcpEndpointUrlInvalid: Endpoint url ") + url + " is not a valid / supported url");
    }
}

// The brackets that parsing removes come back for "::1", while a plain host gets none.
TEST(EndpointUrl, TextBracketsIpv6Hosts) {
    EXPECT_EQ(ua::wire::endpoint_url_text("::1", 4840, "/p"), "opc.tcp://[::1]:4840/p");
    EXPECT_EQ(ua::wire::endpoint_url_text("host", 12, ""), "opc.tcp://host:12");
}

}  // namespace
