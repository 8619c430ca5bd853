// node-opcua's client against our server with the test plant: browsing with the types of the
// standard nodes, the server information nodes, writes and calls through the plant's callbacks, a
// raw history, the fault of a service it does not serve and user-name logins.
#include "identity.hpp"
#include "loopback.hpp"
#include "peer_process.hpp"
#include "test_plant.hpp"

#include <ua/server/service_set.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using namespace ua;
using nlohmann::json;
constexpr const char* operator_password = "gr33n-Lantern";

TEST(NodeOpcuaClientOurServer, BrowsesReadsWritesCallsReadsHistoryAndLogsIn) {
    const std::string dir = ua_test::peers_dir();
    if (dir.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    auto plant = std::make_shared<ua_test::TestPlant>();
    auto config = ua_test::Loopback::make_config();
    config.identity = ua_test::identity("urn:halvex:test:server");
    server::ServiceConfig services;
    services.users = {{"operator", operator_password, false}};
    config.services = std::make_shared<server::ServiceSet>(services, config.application_uri,
                                                           std::vector<std::shared_ptr<server::NodeManager>>{plant});
    ua_test::ServerThread server(std::move(config));
    ua_test::PeerProcess peer({"node", dir + "/opcua_client_cases.js", server.loop.url(), operator_password});
    const std::string line = peer.wait_line("{", 120'000);
    peer.wait();
    const json out = json::parse(line.empty() ? "{\"error\":\"no answer\"}" : line);
    ASSERT_FALSE(out.contains("error")) << out.dump();

    EXPECT_EQ(out["browse"]["root"], json({"Objects", "Types", "Views"}));
    EXPECT_EQ(out["browse"]["objects"], json({"Plant", "Server"}));
    EXPECT_EQ(out["types"]["root"], json({"Objects:ns=0;i=61", "Types:ns=0;i=61", "Views:ns=0;i=61"}));
    EXPECT_EQ(out["types"]["refresh"], json({"InputArguments:ns=0;i=68"}));
    const json server_children = out["browse"]["server"];
    for (const char* name : {"NamespaceArray", "ServerArray", "ServerCapabilities", "ServerDiagnostics",
                             "ServerStatus", "ServiceLevel"})
        EXPECT_NE(std::find(server_children.begin(), server_children.end(), name), server_children.end()) << name;
    ASSERT_EQ(out["server_nodes"].size(), 25u);
    for (const auto& node : out["server_nodes"]) {
        EXPECT_EQ(node["status"], 0);
        EXPECT_NE(node["type"], 0);  // a value of some type, not null
    }
    EXPECT_EQ(out["writes"], json({0, 0x803C0000u, status::Bad_NotWritable}));
    EXPECT_EQ(out["calls"][0]["status"], 0);
    EXPECT_EQ(out["calls"][0]["outputs"], json({3.5}));
    EXPECT_EQ(out["calls"][1]["status"], status::Bad_TooManyArguments);
    EXPECT_EQ(out["history"]["status"], 0);
    EXPECT_EQ(out["history"]["values"], json({2.0, 3.0, 4.0, 5.0}));
    EXPECT_EQ(out["history_refused"], status::Bad_NotReadable);  // no HistoryRead in its access level
    // node-opcua matches answers by request id but takes the echoed handle as the proof.
    EXPECT_EQ(out["unsupported"]["status"], status::Bad_ServiceUnsupported) << out["unsupported"].dump();
    EXPECT_EQ(out["unsupported"]["handle"], out["unsupported"]["sent"]);
    EXPECT_EQ(out["logins"][0], "accepted");
    EXPECT_NE(out["logins"][1], "accepted");
    server.stop();
    EXPECT_EQ(plant->writes.size(), 2u);  // the read-only variable never reached the plant
}

}  // namespace
