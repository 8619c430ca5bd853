// The node-opcua session server of tests/peers as the peer of our client sessions: starting it
// on any free port (again on the same one after a kill), its endpoints, sessions opened on one of them,
// and a runner for test coroutines with a deadline.
#pragma once

#include "identity.hpp"
#include "peer_process.hpp"

#include <ua/client/session.hpp>
#include <ua/pki/trust.hpp>

#include <hvx_core/file_write.hpp>
#include <hvx_test/support.hpp>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// ASSERT_* for coroutines: the failure is recorded and the coroutine returns.
#define UA_CO_ASSERT(condition)                                      \
    do {                                                             \
        if (!(condition)) {                                          \
            ADD_FAILURE() << "assertion failed: " #condition;        \
            co_return;                                               \
        }                                                            \
    } while (false)

namespace ua_test {

inline constexpr const char* peer_password = "gr33n-Lantern";  // the test user's, given to the script

// Runs `body` on `io` to its end, at most `seconds`.
template <class F>
void run_for(asio::io_context& io, int seconds, F body) {
    bool done = false;
    std::exception_ptr failure;
    asio::co_spawn(io, body(), [&](std::exception_ptr e) {
        failure = e;
        done = true;
    });
    io.run_for(std::chrono::seconds(seconds));
    if (failure) std::rethrow_exception(failure);
    EXPECT_TRUE(done) << "the test coroutine did not finish";
    io.restart();
}

inline asio::awaitable<void> sleep_ms(int ms) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    timer.expires_after(std::chrono::milliseconds(ms));
    co_await timer.async_wait(asio::use_awaitable);
}

// Every chunk the client sent, in plaintext.
struct SentChunks {
    std::shared_ptr<std::vector<ua::sec::Bytes>> chunks = std::make_shared<std::vector<ua::sec::Bytes>>();
    ua::client::ChunkTap tap() const {
        return [chunks = chunks](const ua::client::TapChunk& chunk) {
            if (chunk.direction == ua::wire::Direction::Sent) chunks->emplace_back(chunk.bytes.begin(), chunk.bytes.end());
        };
    }
    // The bodies of the sent messages of one type (single-chunk messages).
    template <class T>
    std::vector<T> messages() const {
        std::vector<T> out;
        for (const auto& chunk : *chunks) {
            auto secure = ua::wire::parse_secure_chunk(chunk);
            if (!secure || secure->header.type != ua::wire::MessageType::Message) continue;
            auto message = ua::wire::decode_message(std::span(chunk).subspan(secure->body_start));
            if (message)
                if (auto* typed = std::get_if<T>(&*message)) out.push_back(std::move(*typed));
        }
        return out;
    }
    bool contain(std::string_view text) const {
        for (const auto& chunk : *chunks)
            if (std::search(chunk.begin(), chunk.end(), text.begin(), text.end()) != chunk.end()) return true;
        return false;
    }
};

class SessionPeer : public ::testing::Test {
protected:
    void SetUp() override {
        peers_ = peers_dir();
        if (peers_.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
        client_ = identity("urn:halvex:test:client");
        ASSERT_TRUE(client_);
    }

    std::string url() const { return "opc.tcp://127.0.0.1:" + std::to_string(port_) + "/peer"; }

    // The first start takes any free port; a start after a kill takes the same one again.
    std::unique_ptr<PeerProcess> start_server(const std::string& mode = "") {
        // Node 20 refuses RSA PKCS#1 v1.5 decryption unless told otherwise; Basic128Rsa15 needs it.
        std::vector<std::string> command{"node", "--security-revert=CVE-2023-46809", peers_ + "/opcua_session_server.js",
                                         std::to_string(port_), work_.path().string(), peer_password};
        if (!mode.empty()) command.push_back(mode);
        return start_listening(std::move(command), port_);
    }

    // The server's endpoints over a None channel; the certificate goes into our "trusted" folder,
    // as the user's acceptance would put it.
    asio::awaitable<void> fetch_endpoints(asio::io_context& io) {
        const ua::client::ChannelOptions none;
        auto channel = co_await ua::client::Channel::open(io.get_executor(), url(), none);
        EXPECT_TRUE(channel) << (channel ? "" : channel.error().text);
        if (!channel) co_return;
        auto endpoints = co_await (*channel)->get_endpoints(url());
        EXPECT_TRUE(endpoints);
        if (endpoints) endpoints_ = endpoints->endpoints;
        co_await (*channel)->close();
        std::filesystem::create_directories(pki_.path() / "trusted");
        for (const auto& e : endpoints_)
            if (e.server_certificate && !e.server_certificate->empty()) {
                auto cert = ua::pki::Certificate::from_der(ua::pki::leaf_of(*e.server_certificate));
                if (cert)
                    (void)hvx_core::write_atomic(pki_.path() / "trusted" / ua::pki::certificate_file_name(*cert),
                                                 std::as_bytes(std::span(cert->der())));
            }
    }

    ua::wire::EndpointDescription endpoint(std::string_view policy_name, ua::wire::MessageSecurityMode mode) const {
        for (const auto& e : endpoints_) {
            const std::string uri = e.security_policy_uri.value_or("");
            if (e.security_mode == mode && uri.ends_with("#" + std::string(policy_name))) return e;
        }
        ADD_FAILURE() << "no endpoint " << policy_name;
        return {};
    }

    ua::client::SessionOptions options(ua::wire::EndpointDescription e, ua::client::UserIdentity user = {}) const {
        ua::client::SessionOptions o;
        o.url = url();
        o.endpoint = std::move(e);
        o.channel.identity = client_;
        o.channel.pki_dir = pki_.path();
        o.channel.tap = sent_.tap();
        o.user = std::move(user);
        o.application_uri = "urn:halvex:test:client";
        o.session_timeout_ms = 30'000;
        o.reconnect_initial_ms = 200;
        o.reconnect_max_ms = 800;
        return o;
    }

    // The notices until one of `kind` (inclusive), at most `limit` of them.
    static asio::awaitable<std::vector<ua::client::SessionNotice>> notices_until(ua::client::Session& session,
                                                                               ua::client::NoticeKind kind,
                                                                               std::size_t limit = 100) {
        std::vector<ua::client::SessionNotice> seen;
        while (seen.size() < limit) {
            auto notice = co_await session.next_notice();
            if (!notice) break;
            seen.push_back(*notice);
            if (notice->kind == kind) break;
        }
        co_return seen;
    }

    std::string peers_;
    hvx_test::TempDir work_, pki_;
    std::shared_ptr<const ua::pki::Identity> client_;
    std::uint16_t port_ = 0;  // the server's, once it was started
    std::vector<ua::wire::EndpointDescription> endpoints_;
    SentChunks sent_;
};

}  // namespace ua_test
