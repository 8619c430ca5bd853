// node-opcua as the peer of secured channels, both ways: our client opens every policy and mode
// against its server (after the trust decision its unknown certificate asks for), a short token
// lifetime renews while requests run, and node-opcua's client opens Basic256Sha256 channels
// against our server with and without automatic trust of client certificates.
#include "identity.hpp"
#include "loopback.hpp"
#include "peer_process.hpp"

#include <ua/pki/trust.hpp>
#include <ua/sec/policy.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

using namespace ua;
using Mode = wire::MessageSecurityMode;

// Each test gets a fresh fixture, so no trust decision carries over from one test to the next.
// Tests of our client follow a fixed order: start_server, fetch_server_certificate,
// trust_server_certificate, then secured, because each step uses what the one before left behind.
class SecureNodeOpcua : public ::testing::Test {
protected:
    void SetUp() override {
        peers_ = ua_test::use_peer_packages();
        // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies
        // can use client_ without a null check.
        if (peers_.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
        client_ = ua_test::identity("urn:halvex:test:client");
        ASSERT_TRUE(client_);
    }

    // Starts the server on any free port, which `port` becomes. `own`: the certificate and key the
    // server uses instead of making its own.
    std::unique_ptr<ua_test::PeerProcess> start_server(std::uint16_t& port, std::uint32_t lifetime_ms = 600'000,
                                                       bool reject_unknown = false, const pki::Identity* own = nullptr) {
        // Node 20 refuses RSA PKCS#1 v1.5 decryption unless told otherwise; Basic128Rsa15 needs it.
        std::vector<std::string> command{
            "node", "--security-revert=CVE-2023-46809", ua_test::ua_peer_script("secure_server.js"),
            std::to_string(port), work_.path().string(), std::to_string(lifetime_ms), reject_unknown ? "reject" : "accept"};
        // The two paths go last on the command line and always as a pair. The files lie in work_,
        // a fixture member, so they outlive the process object that each test holds as a local.
        if (own) {
            const auto certificate = work_.path() / "own-cert.pem";
            const auto key = work_.path() / "own-key.pem";
            EXPECT_TRUE(hvx_core::write_atomic(certificate, own->certificate.pem().value_or("")).has_value());
            EXPECT_TRUE(hvx_core::write_private(key, own->key.pkcs8_pem().value_or("")).has_value());
            command.push_back(certificate.string());
            command.push_back(key.string());
        }
        // Only after this returns does `port` hold the real port; the tests pass 0 and build their
        // URL afterwards.
        return ua_test::start_listening(std::move(command), port, 60'000);
    }

    // Runs the node-opcua client once, to its end, and returns the JSON line it prints. Each call
    // in a test passes the same work_ directory, so a second run finds the certificate that the
    // first one made there.
    nlohmann::json node_client(const std::string& url, const std::string& mode) {
        ua_test::PeerProcess client({"node", ua_test::ua_peer_script("secure_client.js"), url, "Basic256Sha256",
                                     mode, work_.path().string()});
        const std::string line = client.wait_line("{", 60'000);
        client.wait();
        // Parsing an empty string would throw. A client that prints no answer becomes an object
        // with "error" instead, so callers need a single check for both kinds of failure.
        return nlohmann::json::parse(line.empty() ? "{\"error\":\"no answer\"}" : line);
    }

    // Takes client_ and server_certificate_ as they are at the time of the call. Call it after the
    // certificate is fetched, and after any change of client_; the result is the caller's own and
    // may be altered before opening.
    client::ChannelOptions secured(const std::string& policy_uri, Mode mode) const {
        client::ChannelOptions options;
        options.security_policy_uri = policy_uri;
        options.security_mode = mode;
        options.identity = client_;
        options.server_certificate = server_certificate_;
        options.pki_dir = pki_.path();
        return options;
    }

    // The node-opcua server's certificate, from its endpoints over security None.
    asio::awaitable<void> fetch_server_certificate(asio::io_context& io, const std::string& url) {
        // Default options carry no identity and no server certificate, which breaks the circle: a
        // secured channel needs the certificate that this call is about to fetch.
        const client::ChannelOptions none;
        auto channel = co_await client::Channel::open(io.get_executor(), url, none);
        EXPECT_TRUE(channel) << (channel ? "" : channel.error().text);
        // Inside a coroutine a failed check must leave with co_return. The ASSERT macros use a
        // plain return, which does not compile here, so EXPECT plus an explicit exit is used
        // throughout.
        if (!channel) co_return;
        auto endpoints = co_await (*channel)->get_endpoints(url);
        EXPECT_TRUE(endpoints);
        // Endpoints without a certificate are passed over, and the last one that has a certificate
        // wins. If none has one, server_certificate_ stays as it was, empty on a first call, and
        // the callers check for that.
        if (endpoints)
            for (const auto& e : endpoints->endpoints)
                if (e.server_certificate && !e.server_certificate->empty()) server_certificate_ = *e.server_certificate;
        co_await (*channel)->close();
    }

    // The user's acceptance of the fetched server certificate: it goes into "trusted".
    bool trust_server_certificate() {
        // Without a fetched certificate nothing is written, and false tells the test to stop
        // rather than to go on with an empty file in the store.
        if (server_certificate_.empty()) return false;
        const auto file = pki_.path() / "trusted" / "server.der";
        return hvx_core::write_atomic(file, std::as_bytes(std::span(server_certificate_))).has_value();
    }

    std::string peers_;
    // Two separate stores: work_ is handed to the node-opcua processes, pki_ holds the trust
    // decisions of our own client.
    hvx_test::TempDir work_, pki_;
    std::shared_ptr<const pki::Identity> client_;
    opc_core::ByteString server_certificate_;
};

// Takes the body by value and keeps it until the loop has ended. The coroutine of a lambda reaches
// its captures through the lambda object, so that object must not die while the coroutine is
// suspended.
template <class F>
void run_for(asio::io_context& io, int seconds, F body) {
    bool done = false;
    asio::co_spawn(io, body(), [&](std::exception_ptr) { done = true; });
    // Returns early once no work is left, so `seconds` is an upper bound and not the usual
    // duration. If the time runs out first, `done` is still false and the check below fails.
    io.run_for(std::chrono::seconds(seconds));
    EXPECT_TRUE(done) << "the test coroutine did not finish";
}

TEST_F(SecureNodeOpcua, OurClientOpensEveryPolicyAndModeAfterTrustingTheServer) {
    std::uint16_t port = 0;
    auto peer = start_server(port);
    const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    asio::io_context io;
    run_for(io, 90, [&]() -> asio::awaitable<void> {
        co_await fetch_server_certificate(io, url);
        EXPECT_FALSE(server_certificate_.empty());
        // Unknown at first: refused and written into "rejected".
        const auto first = secured(std::string(sec::policy(sec::PolicyId::Basic256Sha256).uri), Mode::SignAndEncrypt);
        auto refused = co_await client::Channel::open(io.get_executor(), url, first);
        EXPECT_FALSE(refused);
        if (!refused) { EXPECT_EQ(refused.error().status, status::Bad_CertificateUntrusted); }
        const auto rejected = pki::certificates_in(pki_.path() / "rejected");
        EXPECT_EQ(rejected.size(), 1u);
        // The steps below index rejected[0], so an empty list has to end the test here.
        if (rejected.empty()) co_return;
        // The user's acceptance: the certificate moves into "trusted".
        std::filesystem::create_directories(pki_.path() / "trusted");
        // The file is looked up by the name derived from the certificate itself, so this also
        // shows that the refused certificate was stored under that name; rename throws if it is
        // not there.
        std::filesystem::rename(pki_.path() / "rejected" / pki::certificate_file_name(rejected[0]),
                                pki_.path() / "trusted" / pki::certificate_file_name(rejected[0]));
        for (const auto& policy : sec::policies()) {
            // The unsecured policy has neither Sign nor SignAndEncrypt, so it has no place in the
            // loop over modes.
            if (!policy.secured()) continue;
            for (auto mode : {Mode::Sign, Mode::SignAndEncrypt}) {
                SCOPED_TRACE(std::string(policy.name) + (mode == Mode::Sign ? " Sign" : " SignAndEncrypt"));
                auto options = secured(std::string(policy.uri), mode);
                options.server_application_uri = "urn:halvex:peer:server";
                auto channel = co_await client::Channel::open(io.get_executor(), url, options);
                EXPECT_TRUE(channel) << (channel ? "" : channel.error().text);
                // One failing combination does not hide the results of the others; SCOPED_TRACE
                // names the one that failed.
                if (!channel) continue;
                auto endpoints = co_await (*channel)->get_endpoints(url);
                EXPECT_TRUE(endpoints) << (endpoints ? "" : endpoints.error().text);
                // The list describes the server and not the channel in use, so the same count is
                // expected for every policy and mode.
                if (endpoints) { EXPECT_EQ(endpoints->endpoints.size(), 11u); }
                // A renewal in the middle: the request before it runs under the first token, and
                // find_servers after it shows that the channel still works once it has been
                // renewed.
                auto renewed = co_await (*channel)->renew();
                EXPECT_TRUE(renewed) << (renewed ? "" : renewed.error().text);
                auto servers = co_await (*channel)->find_servers(url);
                EXPECT_TRUE(servers) << (servers ? "" : servers.error().text);
                co_await (*channel)->close();
            }
        }
    });
}

TEST_F(SecureNodeOpcua, AShortTokenLifetimeRenewsWhileRequestsRun) {
    std::uint16_t port = 0;
    auto peer = start_server(port, 2'500);  // node-opcua's smallest lifetime
    const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    asio::io_context io;
    std::set<std::uint32_t> tokens;
    int answered = 0;
    run_for(io, 60, [&]() -> asio::awaitable<void> {
        co_await fetch_server_certificate(io, url);
        // Leaving early here does not let the test pass: `answered` stays 0 and `tokens` stays
        // empty, so the checks after run_for fail.
        if (!trust_server_certificate()) co_return;
        auto options = secured(std::string(sec::policy(sec::PolicyId::Basic256Sha256).uri), Mode::SignAndEncrypt);
        options.tap = [&](const client::TapChunk& chunk) {
            // Only received chunks count, so a token enters the set when the server has really
            // used it, not when our side merely sent with it. Chunks without a token id are
            // ignored.
            if (chunk.token_id && chunk.direction == ua::wire::Direction::Received) tokens.insert(*chunk.token_id);
        };
        auto channel = co_await client::Channel::open(io.get_executor(), url, options);
        EXPECT_TRUE(channel) << (channel ? "" : channel.error().text);
        if (!channel) co_return;
        EXPECT_EQ((*channel)->token().revised_lifetime, 2'500u);
        // 75 % of 2500 ms is 1875 ms, so renewals fall at about 1.9 s and 3.8 s and the next would
        // come at 5.6 s. A window of 5 s thus sees the first token and two renewed ones, three in
        // all.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5'000);
        // Requests follow each other without a pause, so the renewals have to happen between or
        // during them.
        while (std::chrono::steady_clock::now() < until) {
            auto servers = co_await (*channel)->find_servers(url);
            EXPECT_TRUE(servers) << (servers ? "" : servers.error().text);
            // Leaves the loop but not the coroutine, so the channel is still closed.
            if (!servers) break;
            ++answered;
        }
        co_await (*channel)->close();
    });
    EXPECT_GT(answered, 10);
    // Renewed at 75 %: about every 1.9 s over 5 s.
    EXPECT_GE(tokens.size(), 3u);
}

TEST_F(SecureNodeOpcua, OurClientReadsTheExtraPaddingByteOfNodeOpcuaForKeysOver2048Bits) {
    // Both keys have 4096 bits: each end's OPN padding ends with two size bytes. node-opcua's answers
    // must open here (node-opcua itself reads past the padding without checking it).
    const auto big_server = ua_test::identity("urn:halvex:peer:server", 4096);
    // The answer to an OPN is encrypted for the client's key, so the client needs the large key
    // too; a large server key alone would affect only what we send.
    const auto big_client = ua_test::identity("urn:halvex:test:client", 4096);
    ASSERT_TRUE(big_server && big_client);
    // Must come before secured, which copies client_ into the options.
    client_ = big_client;
    std::uint16_t port = 0;
    auto peer = start_server(port, 600'000, false, big_server.get());
    const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    asio::io_context io;
    run_for(io, 90, [&]() -> asio::awaitable<void> {
        co_await fetch_server_certificate(io, url);
        // Confirms that the server uses the key pair it was given. With one of its own making, the
        // key size under test would not be certain.
        EXPECT_EQ(server_certificate_, big_server->certificate.der());
        if (!trust_server_certificate()) co_return;
        // A 4096-bit key has blocks of 512 bytes. OAEP takes 42 of them with SHA-1
        // (Basic256Sha256) and 66 with SHA-256 (Aes256_Sha256_RsaPss), leaving 470 and 446 for
        // plaintext. Padding can therefore exceed 255, more than one size byte can express. OPN
        // messages are encrypted in Sign mode as well, so both modes exercise this.
        for (auto id : {sec::PolicyId::Basic256Sha256, sec::PolicyId::Aes256_Sha256_RsaPss}) {
            for (auto mode : {Mode::Sign, Mode::SignAndEncrypt}) {
                SCOPED_TRACE(std::string(sec::policy(id).name) + (mode == Mode::Sign ? " Sign" : " SignAndEncrypt"));
                auto options = secured(std::string(sec::policy(id).uri), mode);
                auto channel = co_await client::Channel::open(io.get_executor(), url, options);
                EXPECT_TRUE(channel) << (channel ? "" : channel.error().text);
                if (!channel) continue;
                // A renewal is a second OPN exchange, so each channel has one more padded answer
                // to open.
                auto renewed = co_await (*channel)->renew();
                EXPECT_TRUE(renewed) << (renewed ? "" : renewed.error().text);
                auto endpoints = co_await (*channel)->get_endpoints(url);
                EXPECT_TRUE(endpoints) << (endpoints ? "" : endpoints.error().text);
                co_await (*channel)->close();
            }
        }
    });
}

TEST_F(SecureNodeOpcua, ANodeServerThatDoesNotTrustUsRefusesTheChannel) {
    std::uint16_t port = 0;
    auto peer = start_server(port, 600'000, true);
    const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    asio::io_context io;
    run_for(io, 60, [&]() -> asio::awaitable<void> {
        co_await fetch_server_certificate(io, url);
        // Our side trusts the server first, so the refusal expected below comes from the server
        // and not from our own check.
        if (!trust_server_certificate()) co_return;
        const auto options = secured(std::string(sec::policy(sec::PolicyId::Basic256Sha256).uri), Mode::SignAndEncrypt);
        auto channel = co_await client::Channel::open(io.get_executor(), url, options);
        EXPECT_FALSE(channel);
        if (!channel) { EXPECT_EQ(channel.error().status, status::Bad_SecurityChecksFailed) << channel.error().text; }
    });
    // node-opcua keeps our certificate among its rejected ones.
    const auto rejected = pki::certificates_in(work_.path() / "server-pki" / "rejected");
    // Has to be an ASSERT, since the next line reads rejected[0].
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0], client_->certificate);
}

// Offers three endpoints, a number the node client's answer is compared with. The identity passed
// in should be made for the same application URI as the one set here, as both callers do.
server::ServerConfig our_secured_server(std::shared_ptr<const pki::Identity> identity) {
    auto config = ua_test::Loopback::make_config();
    config.application_uri = "urn:halvex:test:server";
    config.security = {{sec::PolicyId::None, Mode::None},
                       {sec::PolicyId::Basic256Sha256, Mode::Sign},
                       {sec::PolicyId::Basic256Sha256, Mode::SignAndEncrypt}};
    config.identity = std::move(identity);
    return config;
}

TEST_F(SecureNodeOpcua, NodeClientOpensBasic256Sha256AgainstOurServer) {
    const auto identity = ua_test::identity("urn:halvex:test:server");
    ASSERT_TRUE(identity);
    // The server runs on a thread of its own because node_client blocks the test's thread until
    // the node process has ended.
    ua_test::ServerThread ours(our_secured_server(identity));
    for (const char* mode : {"Sign", "SignAndEncrypt"}) {
        SCOPED_TRACE(mode);
        const auto answer = node_client(ours.loop.url(), mode);
        // Stops before the fields are read: `answer` is const, and operator[] on a const JSON
        // object requires the key to exist.
        ASSERT_FALSE(answer.contains("error")) << answer.dump();
        EXPECT_EQ(answer["endpoints"], 3);
        EXPECT_EQ(answer["servers"], nlohmann::json::array({"urn:halvex:test:server"}));
    }
}

TEST_F(SecureNodeOpcua, OurServerWithoutAutomaticTrustRefusesAnUnknownNodeClient) {
    const auto identity = ua_test::identity("urn:halvex:test:server");
    ASSERT_TRUE(identity);
    // Declared before the server, so the directory is removed only after the server has gone.
    hvx_test::TempDir trusted;
    auto config = our_secured_server(identity);
    config.trust_clients = false;
    config.trusted_clients_dir = trusted.path();
    ua_test::ServerThread ours(config);
    const auto answer = node_client(ours.loop.url(), "SignAndEncrypt");
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    EXPECT_NE(answer["error"].get<std::string>().find("rejected"), std::string::npos) << answer.dump();
    // Once its certificate is in the trusted store, the same client gets in.
    const auto node_certificate = work_.path() / "client-pki" / "own" / "certs" / "client_certificate.pem";
    // The file exists because the refused run above created it, so that run has to come first.
    ASSERT_TRUE(std::filesystem::exists(node_certificate));
    // The server keeps running during the copy. The second attempt can succeed only if the store
    // is consulted again for a new client, not just once at the start.
    std::filesystem::copy_file(node_certificate, trusted.path() / "node-client.pem");
    const auto trusted_answer = node_client(ours.loop.url(), "SignAndEncrypt");
    EXPECT_FALSE(trusted_answer.contains("error")) << trusted_answer.dump();
}

}  // namespace
