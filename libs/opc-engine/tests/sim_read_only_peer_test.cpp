// node-opcua's client against a read-only bench on every endpoint it offers: an anonymous session
// may look but change nothing (setpoints, pumps, filters, alarm conditions), while the bench's
// own login still writes.
#include "bench_fixture.hpp"
#include "peer_process.hpp"

#include <nlohmann/json.hpp>

#include <hvx_test/source_tree.hpp>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

using namespace opc_engine::sim;
using nlohmann::json;

constexpr std::uint32_t Bad_UserAccessDenied = 0x801F0000;

TEST(SimReadOnlyPeer, AnonymousSessionsChangeNothingOnAnyEndpoint) {
    const std::string dir = ua_test::use_peer_packages();
    if (dir.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    auto options = sim_test::test_options();
    options.access.anonymous_read_only = true;
    sim_test::Bench bench(options);
    std::thread server([&] { bench.io.run(); });
    hvx_test::TempDir pki;  // the client's own
    const auto& login = bench.run->setup().login;
    ua_test::PeerProcess peer({"node", hvx_test::source_path("libs/opc-engine/tests/peers/bench_read_only_client.js").string(),
                               bench.run->url(), login.user_name, login.password.reveal(), pki.path().string()});
    const std::string line = peer.wait_line("{", 120'000);
    const auto exit_status = peer.wait(line.empty() ? 0 : ua_test::exit_grace_ms);
    asio::post(bench.io, [&] { bench.run->stop(); });
    server.join();

    ASSERT_FALSE(line.empty()) << "node-opcua's client gave no answer";
    const json out = json::parse(line);
    ASSERT_FALSE(out.contains("error")) << out.dump();
    EXPECT_EQ(exit_status, 0);
    std::set<std::string> endpoints;
    for (const auto& e : out["endpoints"]) {
        const std::string endpoint = e["policy"].get<std::string>() + " " + e["mode"].get<std::string>();
        endpoints.insert(endpoint);
        EXPECT_EQ(e["writes"].size(), 3u) << endpoint;
        for (const auto& [node, status] : e["writes"].items()) EXPECT_EQ(status, Bad_UserAccessDenied) << endpoint << ": " << node;
        EXPECT_EQ(e["calls"].size(), 12u) << endpoint;
        for (const auto& [method, status] : e["calls"].items())
            EXPECT_EQ(status, Bad_UserAccessDenied) << endpoint << ": " << method;
        // Looking stays open, and the pumps' setpoints are as they were (the login writes the dosing one).
        EXPECT_EQ(e["read_back"]["Intake.P101.SpeedSetpoint"], json({{"status", 0}, {"value", 1460}})) << endpoint;
        EXPECT_EQ(e["read_back"]["Intake.P102.SpeedSetpoint"], json({{"status", 0}, {"value", 0}})) << endpoint;
        if (endpoint != "None None") {
            EXPECT_EQ(e["login_write"], 0) << endpoint << ": the bench's login still writes";
        }
    }
    EXPECT_EQ(endpoints, (std::set<std::string>{"None None", "Basic256Sha256 Sign", "Basic256Sha256 SignAndEncrypt"}));
    const auto snapshot = bench.model().snapshot();
    EXPECT_EQ(snapshot.running[0], 1) << "P101 still runs";
    EXPECT_EQ(snapshot.running[1], 0) << "P102 still stands";
    EXPECT_EQ(snapshot.backwash[0] + snapshot.backwash[1], 0) << "no backwash started";
}

}  // namespace
