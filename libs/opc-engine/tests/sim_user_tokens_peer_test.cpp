// node-opcua's client on the bench's None endpoint, through the front as every client comes: the
// user certificate of the configuration is offered as "certuser" and taken, no other certificate
// is; the user-name login is offered there only when passwords may go over None, and then only
// encrypted for the server's certificate.
#include "peer_process.hpp"
#include "sim_simulator_fixture.hpp"

#include <ua/pki/own_identity.hpp>

#include <nlohmann/json.hpp>

#include <hvx_test/source_tree.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace opc_engine::sim;
using nlohmann::json;

// The policy expected for both the password and the certificate token: the endpoint's own policy
// is None, so the token has to name one itself.
constexpr const char* basic256sha256 = "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256";

// A user's certificate and key written as "<name>.der" and "<name>-key.pem" in `dir`.
void write_user(const std::filesystem::path& dir, const std::string& name) {
    ua::pki::SelfSignedRequest request;
    request.common_name = "Halvex bench user " + name;
    // The name goes into both the common name and the URI, so "user" and "other" get certificates
    // that differ in each.
    request.alt_names = {{ua::pki::AltName::Kind::Uri, "urn:halvex:test:" + name}};
    auto made = ua::pki::create_self_signed(request);
    // ASSERT_TRUE needs a void function, and a failure here returns from this helper, not from the
    // test that called it.
    ASSERT_TRUE(made);
    ASSERT_TRUE(ua::pki::write_identity(*made, {dir / (name + ".der"), dir / (name + "-key.pem")}));
}

// Runs the script as a child process that gets the URL, the login and both certificate and key
// pairs by position, then blocks until it prints its JSON result or 90 seconds pass.
json tokens_seen(const std::string& url, const SimSetup& setup, const std::filesystem::path& users) {
    ua_test::PeerProcess peer({"node", hvx_test::source_path("libs/opc-engine/tests/peers/bench_user_tokens_client.js").string(), url,
                               setup.login.user_name, setup.login.password.reveal(), (users / "user.der").string(),
                               (users / "user-key.pem").string(), (users / "other.der").string(),
                               (users / "other-key.pem").string()});
    const std::string line = peer.wait_line("{", 90'000);
    // A child that gave no line is granted no further time; one that answered gets the grace
    // period to exit by itself.
    peer.wait(line.empty() ? 0 : ua_test::exit_grace_ms);
    // A missing answer becomes an object with an "error" key, so the caller has one check for it
    // and json::parse never sees an empty text.
    return json::parse(line.empty() ? R"({"error":"node-opcua's client gave no answer"})" : line);
}

TEST(SimUserTokensPeer, TheNoneEndpointOffersWhatTheConfigurationAllows) {
    const std::string dir = ua_test::use_peer_packages();
    if (dir.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    hvx_test::TempDir users;
    write_user(users.path(), "user");
    write_user(users.path(), "other");
    struct Case {
        const char* note;
        bool password_policy_none;
        bool user_cert;
        json policies;
        bool user_accepted;
        bool certificate_accepted;
    };
    // nlohmann turns a list made up only of pairs that start with a string into an object, so this
    // has three keys. The lists in the cases below start with this object, not with such a pair,
    // and so become arrays, whose order counts in the comparison.
    const json anonymous = {{"id", "ANONYMOUS"}, {"type", "Anonymous"}, {"uri", ""}};
    const std::vector<Case> cases{
        {"a user certificate, no passwords over None", false, true,
         {anonymous, {{"id", "certuser"}, {"type", "Certificate"}, {"uri", basic256sha256}}}, false, true},
        {"passwords over None, no user certificate", true, false,
         {anonymous, {{"id", "username"}, {"type", "UserName"}, {"uri", basic256sha256}}}, true, false},
    };
    for (const auto& c : cases) {
        SimConfig config = sim_test::simulator_config();
        config.password_policy_none = c.password_policy_none;
        // Only user.der is ever configured; other.der stays unknown to the simulator in both
        // cases.
        if (c.user_cert) config.user_cert = users.path() / "user.der";
        sim_test::Simulator sim(config);
        std::atomic<bool> done{false};
        // tokens_seen blocks this thread, so the simulator needs another one to answer the client.
        // The slices of 50 ms let the loop see `done` even when no work arrives.
        std::thread server([&] {
            while (!done) sim.io.run_for(std::chrono::milliseconds(50));
        });
        const json out = tokens_seen(sim.url, *sim.handle->setup, users.path());
        done = true;
        // Joined before the first ASSERT below: that would return from the test, and destroying a
        // thread that is still joinable ends the process. It also leaves no other thread running
        // `io` when stop() is called.
        server.join();
        sim.stop();
        ASSERT_FALSE(out.contains("error")) << c.note << ": " << out.dump();
        EXPECT_EQ(out["policies"], c.policies) << c.note;
        EXPECT_EQ(out["user"] == "Good", c.user_accepted) << c.note << ": " << out["user"];
        EXPECT_EQ(out["certificate"] == "Good", c.certificate_accepted) << c.note << ": " << out["certificate"];
        EXPECT_NE(out["other_certificate"], "Good") << c.note;
        // The exact status is asked for only where a certificate policy is offered; without one it
        // is enough that the result is not "Good".
        if (c.user_cert) {
            EXPECT_NE(out["other_certificate"].get<std::string>().find("BadUserAccessDenied"), std::string::npos)
                << c.note << ": " << out["other_certificate"];
        }
    }
}

}  // namespace
