// Our client against our server over every security policy and mode, with the trust decisions of
// both ends: the client's "trusted" and "rejected" folders, the certificate checks, and the
// server's trust of client certificates.
#include "identity.hpp"
#include "loopback.hpp"

#include <ua/pki/trust.hpp>
#include <ua/server/service_set.hpp>
#include <ua/sec/policy.hpp>
#include <ua/wire/frame.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace ua;
using ua_test::Loopback;
using Mode = wire::MessageSecurityMode;

// The file name is derived from the certificate, so storing the same one twice leaves one file.
// The stream is a temporary, closed at the end of the statement, so the file is complete when the
// function returns.
void put_certificate(const std::filesystem::path& folder, const pki::Certificate& cert) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / pki::certificate_file_name(cert), std::ios::binary)
        .write(reinterpret_cast<const char*>(cert.der().data()), static_cast<std::streamsize>(cert.der().size()));
}

server::ServerConfig secured_config(std::shared_ptr<const pki::Identity> identity) {
    auto config = Loopback::make_config();
    // The default endpoints are dropped so that the list holds only what the loop adds: one entry
    // for None and two for each of the five secured policies, 11 in all.
    config.security.clear();
    for (const auto& policy : sec::policies()) {
        // The unsecured policy goes with mode None only; signing needs keys it doesn't have.
        if (!policy.secured()) {
            config.security.push_back({policy.id, Mode::None});
            continue;
        }
        for (auto mode : {Mode::Sign, Mode::SignAndEncrypt}) config.security.push_back({policy.id, mode});
    }
    config.identity = std::move(identity);
    return config;
}

// The fixture plays the client's side: its PKI folder starts with the server's certificate already
// trusted. Tests of a refused certificate either use another folder or put further certificates
// into this one.
class SecureLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = ua_test::identity("urn:test:server");
        client_ = ua_test::identity("urn:test:client");
        ASSERT_TRUE(server_ && client_);
        put_certificate(pki_.path() / "trusted", server_->certificate);
    }

    client::ChannelOptions options(const sec::SecurityPolicy& policy, Mode mode) const {
        client::ChannelOptions options;
        options.security_policy_uri = std::string(policy.uri);
        options.security_mode = mode;
        options.identity = client_;
        // A client normally learns this certificate from the endpoint description; here it is
        // handed over directly, because the first OPN is already encrypted for it.
        options.server_certificate = server_->certificate.der();
        options.pki_dir = pki_.path();
        return options;
    }

    std::shared_ptr<const pki::Identity> server_, client_;
    hvx_test::TempDir pki_;
};

// Both ends tap the plaintext: the chunk parses, its size field tells the plaintext's length (not
// the sealed chunk's), and its body decodes as a message.
void check_plaintext(const client::TapChunk& chunk, const std::string& type) {
    // HEL and ACK are exchanged before the channel exists and have no security or sequence header
    // to parse.
    if (type == "HEL" || type == "ACK") return;
    auto parsed = wire::parse_secure_chunk(chunk.bytes);
    ASSERT_TRUE(parsed) << type;
    EXPECT_EQ(parsed->header.size, chunk.bytes.size()) << type;
    if (type == "CLO") return;
    // Decoding starts behind the headers and takes one chunk for a whole message, so the check
    // suits only messages that fit into a single chunk.
    EXPECT_TRUE(wire::decode_message(chunk.bytes.subspan(chunk.body_start))) << type;
}

TEST_F(SecureLoopback, EveryPolicyAndModeCarriesRequestsAndRenewsWithThePlaintextTapped) {
    std::vector<std::string> server_tapped;
    auto config = secured_config(server_);
    // The tap records into a vector outside the server, because one server runs through all rounds
    // and the list is emptied before each.
    config.tap = [&](const wire::TapChunk& chunk) {
        // The first three bytes name the message type; the fourth is the chunk flag and is left
        // out.
        const std::string type(chunk.bytes.begin(), chunk.bytes.begin() + 3);
        server_tapped.push_back(type + (chunk.direction == ua::wire::Direction::Received ? "<" : ">"));
        check_plaintext(chunk, type);
    };
    Loopback loop(std::move(config));
    for (const auto& policy : sec::policies()) {
        if (!policy.secured()) continue;
        for (auto mode : {Mode::Sign, Mode::SignAndEncrypt}) {
            SCOPED_TRACE(std::string(policy.name) + (mode == Mode::Sign ? " Sign" : " SignAndEncrypt"));
            std::vector<std::string> tapped;
            server_tapped.clear();
            bool finished = false;
            // The closure has a name so that it outlives the coroutine: a lambda coroutine reaches
            // its captures through the closure object, which would be gone already if it were a
            // temporary.
            auto body = [&]() -> asio::awaitable<void> {
                auto opts = options(policy, mode);
                opts.tap = [&](const client::TapChunk& chunk) {
                    const std::string type(chunk.bytes.begin(), chunk.bytes.begin() + 3);
                    tapped.push_back(type + (chunk.direction == ua::wire::Direction::Received ? "<" : ">"));
                    check_plaintext(chunk, type);
                };
                auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), opts);
                // ASSERT macros contain a plain return, which a coroutine doesn't allow. Failures
                // are therefore noted with EXPECT, and the coroutine leaves through co_return
                // before the missing channel is used.
                EXPECT_TRUE(channel) << channel.error().text;
                if (!channel) co_return;
                auto endpoints = co_await (*channel)->get_endpoints(loop.url());
                EXPECT_TRUE(endpoints) << endpoints.error().text;
                if (endpoints) {
                    // One endpoint for None and five policies times two modes make 11, whichever
                    // of them this channel uses.
                    EXPECT_EQ(endpoints->endpoints.size(), 11u);
                    for (const auto& e : endpoints->endpoints) EXPECT_EQ(e.server_certificate, server_->certificate.der());
                }
                // Read before the renewal, to show afterwards that a new token was really issued.
                const std::uint32_t first = (*channel)->token().token_id;
                auto renewed = co_await (*channel)->renew();
                EXPECT_TRUE(renewed) << renewed.error().text;
                EXPECT_NE((*channel)->token().token_id, first);
                // A large answer spans several secured chunks.
                auto servers = co_await (*channel)->find_servers(loop.url());
                EXPECT_TRUE(servers) << servers.error().text;
                EXPECT_EQ((*channel)->server_certificate(), server_->certificate);
                co_await (*channel)->close();
                finished = true;
            };
            asio::co_spawn(loop.io, body(), asio::detached);
            // An io_context that ran out of work or was stopped returns at once from its run
            // functions until it is restarted.
            loop.io.restart();
            // Handlers run one at a time until the coroutine sets its flag. If nothing happens for
            // 10 seconds, the call returns 0 and the loop ends, so a hang becomes a failed check.
            while (!finished && loop.io.run_one_for(std::chrono::seconds(10)) > 0) {
            }
            EXPECT_TRUE(finished);
            // The server reads the client's CLO after the client is done.
            while (server_tapped.size() < tapped.size() && loop.io.run_one_for(std::chrono::seconds(10)) > 0) {
            }
            // In order: hello, open, GetEndpoints, renewal, FindServers and close. The CLO has no
            // answer, which makes the count odd.
            EXPECT_EQ(tapped, (std::vector<std::string>{"HEL>", "ACK<", "OPN>", "OPN<", "MSG>", "MSG<", "OPN>", "OPN<",
                                                        "MSG>", "MSG<", "CLO>"}));
            EXPECT_EQ(server_tapped, (std::vector<std::string>{"HEL<", "ACK>", "OPN<", "OPN>", "MSG<", "MSG>", "OPN<",
                                                               "OPN>", "MSG<", "MSG>", "CLO<"}))
                << "the server's end sees the same chunks the other way round";
        }
    }
    loop.server.stop();
}

TEST_F(SecureLoopback, LargeMessagesSpanSecuredChunksWithSmallBuffers) {
    auto config = secured_config(server_);
    // Server and client limit both directions to 8192 bytes, so neither end can negotiate larger
    // chunks.
    config.limits.receive_buffer_size = 8192;
    config.limits.send_buffer_size = 8192;
    Loopback loop(config);
    loop.run([&]() -> asio::awaitable<void> {
        auto opts = options(sec::policy(sec::PolicyId::Aes256_Sha256_RsaPss), Mode::SignAndEncrypt);
        opts.receive_buffer_size = 8192;
        opts.send_buffer_size = 8192;
        auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), opts);
        EXPECT_TRUE(channel) << channel.error().text;
        if (!channel) co_return;
        // Over 8 KiB of endpoint URL out, eleven endpoints with certificates back.
        auto endpoints = co_await (*channel)->get_endpoints(loop.url() + std::string(9000, 'x'));
        // The request carries more than 9000 bytes of URL, so it needs at least two chunks, and
        // its success shows that the server put them together again.
        EXPECT_TRUE(endpoints) << endpoints.error().text;
        co_await (*channel)->close();
    });
}

TEST_F(SecureLoopback, KeysOver2048BitsCarryTheExtraPaddingByte) {
    // A 4096-bit server key: the client's OPN padding needs two size bytes.
    const auto big = ua_test::identity("urn:test:big", 4096);
    // The padding of an OPN can fill up to a whole RSA block. With 512-byte blocks and OAEP with
    // SHA-1, one block takes 512 - 42 = 470 bytes of plaintext, so the padding may exceed the 255
    // that one size byte can express.
    ASSERT_TRUE(big);
    // Added to the trust folder because the fixture trusts only the smaller server certificate.
    put_certificate(pki_.path() / "trusted", big->certificate);
    Loopback loop(secured_config(big));
    loop.run([&]() -> asio::awaitable<void> {
        for (auto id : {sec::PolicyId::Basic256Sha256, sec::PolicyId::Aes256_Sha256_RsaPss}) {
            auto opts = options(sec::policy(id), Mode::SignAndEncrypt);
            opts.server_certificate = big->certificate.der();
            auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), opts);
            EXPECT_TRUE(channel) << channel.error().text;
            // Moves on to the next policy instead of leaving the coroutine, so one failure doesn't
            // hide the other result.
            if (!channel) continue;
            auto renewed = co_await (*channel)->renew();
            EXPECT_TRUE(renewed);
            auto endpoints = co_await (*channel)->get_endpoints(loop.url());
            EXPECT_TRUE(endpoints);
            co_await (*channel)->close();
        }
        // Basic256 allows at most 2048 bits.
        auto opts = options(sec::policy(sec::PolicyId::Basic256), Mode::Sign);
        opts.server_certificate = big->certificate.der();
        auto refused = co_await client::Channel::open(loop.io.get_executor(), loop.url(), opts);
        // Good stands for an open that succeeded against expectation, so one comparison covers
        // both outcomes. The certificate is trusted, so the refusal comes from its key size.
        EXPECT_EQ(refused ? status::Good : refused.error().status, status::Bad_SecurityChecksFailed);
    });
}

TEST_F(SecureLoopback, AnUntrustedServerCertificateIsWrittenIntoRejected) {
    hvx_test::TempDir empty;
    Loopback loop(secured_config(server_));
    loop.run([&]() -> asio::awaitable<void> {
        auto opts = options(sec::policy(sec::PolicyId::Basic256Sha256), Mode::SignAndEncrypt);
        // The empty folder replaces the fixture's, so nothing in it vouches for the server's
        // certificate.
        opts.pki_dir = empty.path();
        auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), opts);
        EXPECT_FALSE(channel);
        if (!channel) { EXPECT_EQ(channel.error().status, status::Bad_CertificateUntrusted); }
    });
    // Read after the run has finished, when the client's check has already stored the certificate.
    // Exactly one entry is expected, under the name derived from the certificate, which is also
    // the name it would have in "trusted".
    const auto rejected = pki::certificates_in(empty.path() / "rejected");
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0], server_->certificate);
    EXPECT_TRUE(std::filesystem::exists(empty.path() / "rejected" / pki::certificate_file_name(server_->certificate)));

    // A "rejected" that cannot take it: the failure says so.
    hvx_test::TempDir blocked;
    // A plain file occupies the name, so no folder can be created there and storing the
    // certificate must fail.
    hvx_test::write_text(blocked.path() / "rejected", "a file where a folder should be");
    auto refused = pki::check_server_certificate(blocked.path(), server_->certificate, "", pki::unix_now());
    ASSERT_FALSE(refused);
    // The status stays that of an untrusted certificate; only the text tells that it couldn't be
    // stored either.
    EXPECT_EQ(refused.error().status, status::Bad_CertificateUntrusted);
    EXPECT_NE(refused.error().text.find("cannot be written into"), std::string::npos) << refused.error().text;
}

// Every certificate used here is put into the trust folder first, so each refusal comes from the
// check under test and not from missing trust.
TEST_F(SecureLoopback, ServerCertificateChecks) {
    pki::SelfSignedRequest expired_request;
    expired_request.common_name = "expired";
    expired_request.not_before = 1577836800;
    // One day of validity applies to the requests copied from this one too, which the start times
    // below rely on.
    expired_request.validity_days = 1;
    expired_request.alt_names = {{pki::AltName::Kind::Uri, "urn:test:server"}};
    auto expired = pki::create_self_signed(expired_request);
    ASSERT_TRUE(expired);
    // Stored before the next line moves the certificate and key out of the result.
    put_certificate(pki_.path() / "trusted", expired->certificate);
    auto expired_identity = std::make_shared<const pki::Identity>(std::move(*expired));
    auto future_request = expired_request;
    future_request.common_name = "not yet valid";
    // Starts a full day from now, far beyond the tolerated clock difference.
    future_request.not_before = pki::unix_now() + 86'400;
    auto future = pki::create_self_signed(future_request);
    ASSERT_TRUE(future);
    put_certificate(pki_.path() / "trusted", future->certificate);
    auto future_identity = std::make_shared<const pki::Identity>(std::move(*future));
    // A device whose clock runs two minutes ahead of ours, and one whose certificate ran out two minutes ago by
    // our clock: both lie within the clock difference the trust review promises to tolerate.
    auto ahead_request = expired_request;
    ahead_request.common_name = "clock ahead";
    ahead_request.not_before = pki::unix_now() + 120;
    auto ahead = pki::create_self_signed(ahead_request);
    ASSERT_TRUE(ahead);
    put_certificate(pki_.path() / "trusted", ahead->certificate);
    auto just_ended_request = expired_request;
    just_ended_request.common_name = "just ended";
    // The certificate is valid for 86,400 seconds, so starting that long and 120 seconds ago makes
    // it end exactly two minutes before now.
    just_ended_request.not_before = pki::unix_now() - 86'400 - 120;
    auto just_ended = pki::create_self_signed(just_ended_request);
    ASSERT_TRUE(just_ended);
    put_certificate(pki_.path() / "trusted", just_ended->certificate);

    struct Case {
        std::string what;
        std::shared_ptr<const pki::Identity> server_identity;
        std::string application_uri;
        std::uint32_t status;
    };
    // The first four cases vary only the validity period. The last two use the same valid
    // certificate and vary the application URI the client expects, which has to match the URI in
    // the certificate.
    const std::vector<Case> cases{
        {"expired", expired_identity, "", status::Bad_CertificateTimeInvalid},
        {"not valid yet", future_identity, "", status::Bad_CertificateTimeInvalid},
        {"valid in two minutes", std::make_shared<const pki::Identity>(std::move(*ahead)), "", status::Good},
        {"ended two minutes ago", std::make_shared<const pki::Identity>(std::move(*just_ended)), "", status::Good},
        {"another application", server_, "urn:test:other", status::Bad_CertificateUriInvalid},
        {"its application", server_, "urn:test:server", status::Good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own server, since the identity is part of the configuration. The
        // server runs even with an expired certificate, so the client is the one that judges it.
        Loopback loop(secured_config(c.server_identity));
        loop.run([&]() -> asio::awaitable<void> {
            auto opts = options(sec::policy(sec::PolicyId::Basic256Sha256), Mode::Sign);
            // The options come with the fixture's certificate; the client must name the one this
            // server really uses.
            opts.server_certificate = c.server_identity->certificate.der();
            opts.server_application_uri = c.application_uri;
            auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), opts);
            EXPECT_EQ(channel ? status::Good : channel.error().status, c.status);
            if (channel) co_await (*channel)->close();
        });
    }
}

TEST_F(SecureLoopback, TheServerAnsweringWithAnotherCertificateIsRefused) {
    // The endpoint named one certificate; the server signs with its own, which the client also trusts.
    const auto other = ua_test::identity("urn:test:other");
    // Both certificates are trusted, so trust can't be the reason for the refusal.
    put_certificate(pki_.path() / "trusted", other->certificate);
    Loopback loop(secured_config(server_));
    loop.run([&]() -> asio::awaitable<void> {
        auto opts = options(sec::policy(sec::PolicyId::Basic256Sha256), Mode::SignAndEncrypt);
        opts.server_certificate = other->certificate.der();
        auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), opts);
        EXPECT_FALSE(channel);
        // The server cannot decrypt what was encrypted for another certificate.
        if (!channel) { EXPECT_EQ(channel.error().status, status::Bad_SecurityChecksFailed); }
    });
}

TEST_F(SecureLoopback, TheSessionCertificateMustBeTheEndpoints) {
    const auto other = ua_test::identity("urn:test:other");
    const auto& own = server_->certificate.der();
    // A copy, so that appending leaves the server's own certificate, referred to by `own`,
    // unchanged.
    auto chain = own;
    chain.insert(chain.end(), other->certificate.der().begin(), other->certificate.der().end());
    Loopback loop(secured_config(server_));
    loop.run([&]() -> asio::awaitable<void> {
        // The endpoint names the server's certificate with its issuer after it.
        auto opts = options(sec::policy(sec::PolicyId::Basic256Sha256), Mode::Sign);
        // The channel opens although a chain is given, so the client has to take the first
        // certificate out of it for encryption and for the thumbprint.
        opts.server_certificate = chain;
        auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), opts);
        EXPECT_TRUE(channel) << channel.error().text;
        if (!channel) co_return;
        // The session may present the bare certificate or the same chain; both start with the
        // certificate the channel was opened with.
        EXPECT_TRUE((*channel)->check_session_certificate(own));
        EXPECT_TRUE((*channel)->check_session_certificate(chain));
        // Another certificate, none at all, and the right one short of its last byte: a missing
        // certificate must not count as a match, and neither must a mere prefix.
        for (const auto& wrong : {other->certificate.der(), opc_core::ByteString{},
                                  opc_core::ByteString(own.begin(), own.end() - 1)}) {
            auto refused = (*channel)->check_session_certificate(wrong);
            EXPECT_EQ(refused ? status::Good : refused.error().status, status::Bad_SecurityChecksFailed);
        }
        co_await (*channel)->close();
    });
}

TEST_F(SecureLoopback, TheServerCapsTheTokenLifetime) {
    auto config = secured_config(server_);
    // Ten seconds, far below the hour that the client asks for further down.
    config.max_token_lifetime_ms = 10'000;
    Loopback loop(config);
    loop.run([&]() -> asio::awaitable<void> {
        auto opts = options(sec::policy(sec::PolicyId::Basic256Sha256), Mode::SignAndEncrypt);
        opts.channel_lifetime_ms = 3'600'000;
        auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), opts);
        EXPECT_TRUE(channel);
        if (!channel) co_return;
        // The client must go by the revised lifetime and not by its request, or it would renew too
        // late.
        EXPECT_EQ((*channel)->token().revised_lifetime, 10'000u);
        auto renewed = co_await (*channel)->renew();
        EXPECT_TRUE(renewed);
        // A renewal is capped in the same way as the first open.
        EXPECT_EQ((*channel)->token().revised_lifetime, 10'000u);
        co_await (*channel)->close();
    });
}

TEST_F(SecureLoopback, WithoutAnUnsecuredEndpointANoneChannelServesDiscoveryOnly) {
    auto config = Loopback::make_config();
    // No entry for None is listed, which is what restricts an unsecured channel to discovery.
    config.security = {{sec::PolicyId::Basic256Sha256, Mode::SignAndEncrypt}};
    config.identity = server_;
    config.services = std::make_shared<server::ServiceSet>(server::ServiceConfig{}, config.application_uri);
    Loopback loop(config);
    loop.run([&]() -> asio::awaitable<void> {
        // Default options mean policy None and mode None, with no identity or server certificate.
        const client::ChannelOptions none;
        auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), none);
        EXPECT_TRUE(channel);
        if (!channel) co_return;
        // The client learns the one secured endpoint...
        auto endpoints = co_await (*channel)->get_endpoints(loop.url());
        EXPECT_TRUE(endpoints);
        if (endpoints) {
            EXPECT_EQ(endpoints->endpoints.size(), 1u);
            // The count above is only an EXPECT, so the access uses at(), which throws on an empty
            // list instead of reading past it.
            EXPECT_EQ(endpoints->endpoints.at(0).security_mode, Mode::SignAndEncrypt);
        }
        // ...but opens no session without security.
        wire::CreateSessionRequest create;
        create.requested_session_timeout = 60'000;
        // The session request goes over the same channel that just answered GetEndpoints, so the
        // refusal concerns the service and not the connection.
        auto session = co_await (*channel)->request(create);
        EXPECT_FALSE(session);
        if (!session) {
            EXPECT_EQ(session.error().status, status::Bad_SecurityPolicyRejected);
        }
        co_await (*channel)->close();
        // A None channel that asks for signing is still refused.
        client::ChannelOptions sign_none;
        // The policy stays None by default, so this asks for signatures under a policy that has no
        // keys.
        sign_none.security_mode = Mode::Sign;
        auto signed_none = co_await client::Channel::open(loop.io.get_executor(), loop.url(), sign_none);
        EXPECT_FALSE(signed_none);
    });
}

TEST_F(SecureLoopback, ServerTrustOfClientCertificates) {
    // One store serves all cases and is never emptied, so their order matters: the case that adds
    // the client's certificate has to come last, or the untrusted case would find it there.
    hvx_test::TempDir trusted;
    struct Case {
        std::string what;
        bool trust_clients;
        bool in_store;
        std::uint32_t status;
    };
    // The middle case differs from each of the others in one setting, so each setting is shown to
    // be enough on its own.
    const std::vector<Case> cases{
        {"automatic trust", true, false, status::Good},
        {"unknown without automatic trust", false, false, status::Bad_CertificateUntrusted},
        {"in the trusted store", false, true, status::Good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.in_store) put_certificate(trusted.path(), client_->certificate);
        auto config = secured_config(server_);
        // With automatic trust the client is accepted although the store is still empty at that
        // point.
        config.trust_clients = c.trust_clients;
        config.trusted_clients_dir = trusted.path();
        Loopback loop(config);
        loop.run([&]() -> asio::awaitable<void> {
            auto opts = options(sec::policy(sec::PolicyId::Basic256Sha256), Mode::SignAndEncrypt);
            auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), opts);
            // The refusal is decided by the server but has to reach the client as the same status,
            // not just as a lost connection.
            EXPECT_EQ(channel ? status::Good : channel.error().status, c.status);
            if (channel) co_await (*channel)->close();
        });
    }
}

TEST_F(SecureLoopback, OptionsThatCannotWorkFailBeforeConnecting) {
    Loopback loop(secured_config(server_));
    loop.run([&]() -> asio::awaitable<void> {
        struct Case {
            std::function<void(client::ChannelOptions&)> change;
            std::uint32_t status;
        };
        // Each entry spoils one option of a set that is otherwise complete: an unknown policy, a
        // secured policy without a mode, no identity to sign with, and no certificate to encrypt
        // for.
        const std::vector<Case> cases{
            {[](auto& o) { o.security_policy_uri = "http://opcfoundation.org/UA/SecurityPolicy#Basic512"; },
             status::Bad_SecurityPolicyRejected},
            {[](auto& o) { o.security_mode = Mode::None; }, status::Bad_SecurityModeRejected},
            {[](auto& o) { o.identity = nullptr; }, status::Bad_SecurityChecksFailed},
            {[](auto& o) { o.server_certificate.clear(); }, status::Bad_CertificateInvalid},
        };
        for (const auto& c : cases) {
            // Built anew for each case, so that one change doesn't carry over into the next.
            auto opts = options(sec::policy(sec::PolicyId::Basic256), Mode::Sign);
            c.change(opts);
            auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), opts);
            EXPECT_EQ(channel ? status::Good : channel.error().status, c.status);
        }
    });
}

TEST_F(SecureLoopback, AModeOrPolicyTheServerDoesNotOfferIsRefused) {
    auto config = secured_config(server_);
    // Replaces the full list, leaving a single policy and mode.
    config.security = {{sec::PolicyId::Basic256Sha256, Mode::SignAndEncrypt}};
    Loopback loop(config);
    loop.run([&]() -> asio::awaitable<void> {
        const auto sign_only = options(sec::policy(sec::PolicyId::Basic256Sha256), Mode::Sign);
        auto sign = co_await client::Channel::open(loop.io.get_executor(), loop.url(), sign_only);
        // The policy matches and only the mode differs, so the status names the mode.
        EXPECT_EQ(sign ? status::Good : sign.error().status, status::Bad_SecurityModeRejected);
        // A policy the server does not offer at all; policy None is open for discovery only (see
        // WithoutAnUnsecuredEndpointANoneChannelServesDiscoveryOnly).
        const auto older = options(sec::policy(sec::PolicyId::Basic256), Mode::SignAndEncrypt);
        auto basic256 = co_await client::Channel::open(loop.io.get_executor(), loop.url(), older);
        // Here the mode is one the server offers, though with another policy, so the policy alone
        // is the reason.
        EXPECT_EQ(basic256 ? status::Good : basic256.error().status, status::Bad_SecurityPolicyRejected);
    });
}

}  // namespace
