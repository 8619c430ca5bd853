// Endpoint URLs, the score of an endpoint against the typed URL, the choice among a server's
// endpoints and the URL the session is opened with.
#include <opc_engine/stack/endpoints.hpp>
#include <opc_engine/url.hpp>

#include <gtest/gtest.h>

namespace opc_engine::stack {
namespace {

using ua::wire::EndpointDescription;
using ua::wire::MessageSecurityMode;

EndpointDescription endpoint(std::string url, SecurityPolicy policy, MessageSecurityMode mode) {
    EndpointDescription e;
    e.endpoint_url = std::move(url);
    e.security_policy_uri = policy_uri(policy);
    e.security_mode = mode;
    return e;
}

TEST(UrlSplit, PartsOfTypedAndAdvertisedUrls) {
    struct Case {
        const char* url;
        std::optional<url::UrlParts> parts;
    };
    const Case cases[] = {
        {"opc.tcp://plc-7:4840/ua", url::UrlParts{"opc.tcp", "plc-7", "4840", "/ua"}},
        {"opc.tcp://plc-7", url::UrlParts{"opc.tcp", "plc-7", std::nullopt, ""}},
        {"plc-7:4840", std::nullopt},
        {"opc.tcp://:4840/x", std::nullopt},
        {"opc.tcp://[fe80::7]:4841/ua", url::UrlParts{"opc.tcp", "fe80::7", "4841", "/ua"}},
        {"opc.tcp://[fe80::7]/ua", url::UrlParts{"opc.tcp", "fe80::7", std::nullopt, "/ua"}},
        {"opc.tcp://fe80::7/ua", url::UrlParts{"opc.tcp", "fe80:", "7", "/ua"}},
        {"opc.tcp://[fe80::7/ua", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(url::split_url(c.url), c.parts) << c.url;
}

TEST(UrlSplit, HostsCompareByNameOrAddressValue) {
    EXPECT_TRUE(url::same_host("PLC-7", "plc-7"));
    EXPECT_TRUE(url::same_host("::1", "0:0:0:0:0:0:0:1"));
    EXPECT_FALSE(url::same_host("127.0.0.1", "::ffff:127.0.0.1"));
    EXPECT_FALSE(url::same_host("plc-7", "plc-8"));
}

TEST(EndpointChoice, ScoreAndChoiceTable) {
    const std::vector<EndpointDescription> endpoints{
        endpoint("opc.tcp://plc7:4841", SecurityPolicy::Basic256Sha256, MessageSecurityMode::SignAndEncrypt),
        endpoint("opc.tcp://plc7:4840", SecurityPolicy::Basic256Sha256, MessageSecurityMode::SignAndEncrypt),
        endpoint("opc.tcp://10.0.0.7:4840", SecurityPolicy::None, MessageSecurityMode::None),
        endpoint("opc.tcp://10.0.0.7:4840/other", SecurityPolicy::Basic256, MessageSecurityMode::Sign),
    };
    const auto typed = url::split_url("opc.tcp://10.0.0.7:4840");
    EXPECT_EQ(url_match_score(typed, endpoints[0]), 1) << "other port";
    EXPECT_EQ(url_match_score(typed, endpoints[1]), 2) << "same port, other host";
    EXPECT_EQ(url_match_score(typed, endpoints[2]), 3);
    EXPECT_EQ(url_match_score(typed, endpoints[3]), 0) << "other path";
    EXPECT_EQ(url_match_score(std::nullopt, endpoints[2]), 0);

    struct Case {
        SecurityPolicy policy;
        SecurityMode mode;
        const char* typed;
        int chosen;  // index, -1 none
    };
    const Case cases[] = {
        {SecurityPolicy::Basic256Sha256, SecurityMode::SignAndEncrypt, "opc.tcp://10.0.0.7:4840", 1},
        {SecurityPolicy::Basic256Sha256, SecurityMode::SignAndEncrypt, "opc.tcp://plc7:4841", 0},
        {SecurityPolicy::Basic256Sha256, SecurityMode::SignAndEncrypt, "opc.tcp://elsewhere:9/x", 0},  // equal: first
        {SecurityPolicy::None, SecurityMode::None, "opc.tcp://10.0.0.7:4840", 2},
        {SecurityPolicy::Basic256, SecurityMode::Sign, "opc.tcp://10.0.0.7:4840", 3},
        {SecurityPolicy::Basic256Sha256, SecurityMode::Sign, "opc.tcp://10.0.0.7:4840", -1},
        {SecurityPolicy::Aes256Sha256RsaPss, SecurityMode::SignAndEncrypt, "opc.tcp://10.0.0.7:4840", -1},
    };
    for (const auto& c : cases) {
        const auto* chosen = choose_endpoint(endpoints, c.policy, c.mode, c.typed);
        const int index = chosen ? static_cast<int>(chosen - endpoints.data()) : -1;
        EXPECT_EQ(index, c.chosen) << policy_name(c.policy) << "/" << mode_name(c.mode) << " " << c.typed;
    }
}

TEST(EndpointChoice, NoEndpointTextListsWhatTheServerOffers) {
    std::vector<EndpointDescription> offered{
        endpoint("opc.tcp://a", SecurityPolicy::None, MessageSecurityMode::None),
        endpoint("opc.tcp://a", SecurityPolicy::Basic256Sha256, MessageSecurityMode::Sign)};
    offered.push_back(endpoint("opc.tcp://a", SecurityPolicy::None, MessageSecurityMode::Invalid));
    offered.back().security_policy_uri = "urn:odd";
    EXPECT_EQ(no_endpoint_text(offered, SecurityPolicy::Basic256Sha256, SecurityMode::SignAndEncrypt),
              "the server offers no Basic256Sha256/SignAndEncrypt endpoint (offered: None/None, Basic256Sha256/Sign, "
              "urn:odd/Invalid)");
}

TEST(EndpointChoice, ConnectUrlKeepsTheTypedHostOnlyWhenAsked) {
    EXPECT_EQ(replace_host("opc.tcp://plc7.plant.local:4840/ua", "10.0.0.7"), "opc.tcp://10.0.0.7:4840/ua");
    EXPECT_EQ(replace_host("opc.tcp://plc7.plant.local:4840/ua", "fe80::7"), "opc.tcp://[fe80::7]:4840/ua");
    EXPECT_EQ(replace_host("opc.tcp://plc7/ua", "10.0.0.7"), "opc.tcp://10.0.0.7/ua");
    EXPECT_EQ(replace_host("plc7", "10.0.0.7"), "plc7");
    EXPECT_EQ(connect_url("opc.tcp://plc7:4840", "opc.tcp://10.0.0.7:4840", true), "opc.tcp://10.0.0.7:4840");
    EXPECT_EQ(connect_url("opc.tcp://plc7:4840", "opc.tcp://10.0.0.7:4840", false), "opc.tcp://plc7:4840");
    EXPECT_EQ(connect_url("nonsense", "opc.tcp://10.0.0.7:4840", false), "opc.tcp://10.0.0.7:4840");
    EXPECT_EQ(connect_url("nonsense", "opc.tcp://10.0.0.7:4840", true), "opc.tcp://10.0.0.7:4840");
}

TEST(EndpointChoice, KeepingTheTypedAddressKeepsItsPort) {
    // A port forward (ssh -L 14840:plc7:4840): the server only knows its own host and port.
    EXPECT_EQ(connect_url("opc.tcp://plc7:4840/ua", "opc.tcp://10.0.0.7:14840/ua", true), "opc.tcp://10.0.0.7:14840/ua");
    EXPECT_EQ(connect_url("opc.tcp://plc7:4840/ua", "opc.tcp://[fe80::7]:14840", true), "opc.tcp://[fe80::7]:14840/ua");
    EXPECT_EQ(connect_url("opc.tcp://plc7:4841/ua", "opc.tcp://10.0.0.7", true), "opc.tcp://10.0.0.7/ua");
    EXPECT_EQ(connect_url("opc.tcp://plc7:4840/ua", "opc.tcp://10.0.0.7:14840/ua", false), "opc.tcp://plc7:4840/ua");
}

}  // namespace
}  // namespace opc_engine::stack
