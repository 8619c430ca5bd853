// node-opcua's client takes over a subscription that a closed session of its user left behind.
#include "identity.hpp"
#include "loopback.hpp"
#include "peer_process.hpp"

#include <ua/server/service_set.hpp>

#include <hvx_test/support.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using namespace ua;
using nlohmann::json;
using Mode = wire::MessageSecurityMode;
constexpr const char* transfer_password = "gr33n-Lantern";
constexpr const char* other_password = "amber-Kettle7";

// The server runs on a thread of its own and the client in a node process. The script takes its
// arguments by position, the operator's name and password before the visitor's, and answers with
// the JSON line checked below.
TEST(NodeOpcuaClientOurServer, ASubscriptionLeftByAClosedSessionGoesOnlyToItsUser) {
    const std::string dir = ua_test::use_peer_packages();
    if (dir.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    auto config = ua_test::Loopback::make_config();
    config.identity = ua_test::identity("urn:halvex:test:server");
    config.security.push_back({sec::PolicyId::Basic256Sha256, Mode::SignAndEncrypt});
    server::ServiceConfig services;
    services.users = {{"operator", transfer_password, false}, {"visitor", other_password, false}};
    // The service set is built from config.application_uri, so this comes before config is moved
    // into the server thread.
    config.services = std::make_shared<server::ServiceSet>(services, config.application_uri);
    ua_test::ServerThread server(std::move(config));
    // Locals are destroyed in reverse order of declaration: the peer object first, then its
    // directory, then the server it talks to.
    hvx_test::TempDir pki;
    ua_test::PeerProcess peer({"node", ua_test::ua_peer_script("transfer_after_close_client.js"),
                               server.loop.url(), "operator", transfer_password, "visitor", other_password, pki.path().string()});
    const std::string line = peer.wait_line("{", 120'000);
    peer.wait();
    // json::parse throws on empty text, so a missing answer becomes an object with an error, which
    // the next line reports.
    const json out = json::parse(line.empty() ? "{\"error\":\"no answer\"}" : line);
    ASSERT_FALSE(out.contains("error")) << out.dump();
    EXPECT_EQ(out["refused"], json({status::Bad_UserAccessDenied}));
    EXPECT_EQ(out["taken"], json({0}));
    EXPECT_EQ(out["published"]["id"], out["id"]);
    EXPECT_EQ(out["published"]["handles"], json({42})) << "the item's value, sent again for its new owner";
}

}  // namespace
