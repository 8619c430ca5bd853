// node-opcua as the peer, both ways, on loopback ports the tests choose. Skipped when the npm
// packages of tests/peers are not installed.
#include "loopback.hpp"
#include "peer_process.hpp"

#include <ua/wire/frame.hpp>

#include <hvx_test/support.hpp>

#include <asio/experimental/as_tuple.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace ua;
constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);

class NodeOpcua : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ua_test::peers_dir();
        if (dir_.empty()) GTEST_SKIP() << "node-opcua is not installed in tests/peers (run scripts/setup)";
    }

    // Starts the node-opcua server on any free port, which `port` becomes, and waits for its "ready" line.
    std::unique_ptr<ua_test::PeerProcess> start_server(std::uint16_t& port, std::uint32_t buffer_size = 65536,
                                                       int aliases = 0) {
        return ua_test::start_listening({"node", dir_ + "/opcua_server.js", std::to_string(port), std::to_string(buffer_size),
                                         std::to_string(16 * 1024 * 1024), std::to_string(aliases)},
                                        port, 60'000);
    }

    // node-opcua's client against `url`, asking for `locales` locales: its JSON answer.
    nlohmann::json node_get_endpoints(const std::string& url, std::uint32_t buffer_size = 65536, int locales = 0) {
        ua_test::PeerProcess client({"node", dir_ + "/opcua_get_endpoints.js", url, std::to_string(buffer_size),
                                     std::to_string(locales)});
        const std::string line = client.wait_line("{", 60'000);
        client.wait();
        return nlohmann::json::parse(line.empty() ? "{\"error\":\"no answer\"}" : line);
    }

    std::string dir_;
};

struct Seen {
    std::string type;
    ua::wire::Direction direction;
    std::uint32_t request_id;
};

TEST_F(NodeOpcua, OurClientGetsTheServersEndpointsAndTheTapSeesEveryChunk) {
    std::uint16_t port = 0;
    auto peer = start_server(port);
    const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    asio::io_context io;
    std::vector<Seen> seen;
    bool done = false;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        client::ChannelOptions options;
        options.tap = [&](const client::TapChunk& chunk) {
            seen.push_back({std::string(chunk.bytes.begin(), chunk.bytes.begin() + 3), chunk.direction, chunk.request_id});
        };
        auto channel = co_await client::Channel::open(io.get_executor(), url, options);
        EXPECT_TRUE(channel) << (channel ? "" : channel.error().text);
        if (!channel) co_return;
        auto endpoints = co_await (*channel)->get_endpoints(url);
        EXPECT_TRUE(endpoints) << (endpoints ? "" : endpoints.error().text);
        if (endpoints) {
            EXPECT_EQ(endpoints->endpoints.size(), 1u);
            for (const auto& e : endpoints->endpoints) {
                EXPECT_EQ(e.endpoint_url, url);
                EXPECT_EQ(e.security_policy_uri, "http://opcfoundation.org/UA/SecurityPolicy#None");
                EXPECT_EQ(e.security_mode, wire::MessageSecurityMode::None);
                EXPECT_EQ(e.server.application_uri, "urn:halvex:peer:server");
            }
        }
        auto servers = co_await (*channel)->find_servers(url);
        EXPECT_TRUE(servers);
        if (servers) {
            EXPECT_EQ(servers->servers.size(), 1u);
            if (!servers->servers.empty()) { EXPECT_EQ(servers->servers[0].application_uri, "urn:halvex:peer:server"); }
        }
        co_await (*channel)->close();
        done = true;
    }, asio::detached);
    io.run_for(std::chrono::seconds(30));
    EXPECT_TRUE(done);
    std::vector<std::string> order;
    for (const auto& s : seen) order.push_back(s.type + (s.direction == ua::wire::Direction::Received ? "<" : ">"));
    EXPECT_EQ(order, (std::vector<std::string>{"HEL>", "ACK<", "OPN>", "OPN<", "MSG>", "MSG<", "MSG>", "MSG<", "CLO>"}));
    if (seen.size() == 9) {
        EXPECT_EQ(seen[2].request_id, seen[3].request_id);
        EXPECT_EQ(seen[4].request_id, seen[5].request_id);
        EXPECT_EQ(seen[6].request_id, seen[7].request_id);
        EXPECT_NE(seen[4].request_id, seen[6].request_id);
    }
}

using ua_test::ServerThread;

TEST_F(NodeOpcua, NodeClientGetsOurEndpoints) {
    ServerThread ours(ua_test::Loopback::make_config());
    const auto answer = node_get_endpoints(ours.loop.url());
    ASSERT_FALSE(answer.contains("error")) << answer.dump();
    ASSERT_EQ(answer["endpoints"].size(), 1u);
    EXPECT_EQ(answer["endpoints"][0]["url"], ours.loop.url());
    EXPECT_EQ(answer["endpoints"][0]["policy"], "http://opcfoundation.org/UA/SecurityPolicy#None");
    EXPECT_EQ(answer["endpoints"][0]["mode"], 1);
    EXPECT_EQ(answer["servers"], nlohmann::json::array({"urn:halvex:server"}));
}

TEST_F(NodeOpcua, MessagesSpanManyChunksWithSmallBuffers) {
    // node-opcua's request to our server: 3,000 locales make it about 27,000 bytes, four chunks
    // for our server to reassemble. Our response: a long application name and path make it about
    // 18,000 bytes, three chunks for node-opcua.
    auto config = ua_test::Loopback::make_config();
    config.path = "/" + std::string(3000, 'p');
    config.application_name = std::string(10000, 'n');
    config.limits.receive_buffer_size = config.limits.send_buffer_size = 8192;
    {
        ServerThread ours(config);
        const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(ours.loop.port()) + config.path;
        const auto answer = node_get_endpoints(url, 8192, 3000);
        ASSERT_FALSE(answer.contains("error")) << answer.dump();
        EXPECT_EQ(answer["endpoints"][0]["url"], url);
    }
    // Our request to node-opcua's server, split by us; then its answer for 40 more host names,
    // each endpoint with its certificate, split by node-opcua.
    std::uint16_t port = 0;
    auto peer = start_server(port, 8192, 40);
    asio::io_context io;
    int sent_chunks = 0;
    int received_chunks = 0;
    bool done = false;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        client::ChannelOptions options;
        options.receive_buffer_size = options.send_buffer_size = 8192;
        options.tap = [&](const client::TapChunk& chunk) {
            if (chunk.bytes[0] == 'M') (chunk.direction == ua::wire::Direction::Sent ? sent_chunks : received_chunks) += 1;
        };
        const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
        auto channel = co_await client::Channel::open(io.get_executor(), url, options);
        EXPECT_TRUE(channel) << (channel ? "" : channel.error().text);
        if (!channel) co_return;
        wire::GetEndpointsRequest request;
        request.endpoint_url = url;
        request.locale_ids.assign(3000, std::string("en-US"));  // about 27,000 bytes
        auto answer = co_await (*channel)->request(request);
        EXPECT_TRUE(answer) << (answer ? "" : answer.error().text);
        if (answer) { EXPECT_TRUE(std::holds_alternative<wire::GetEndpointsResponse>(*answer)); }
        received_chunks = 0;
        auto all = co_await (*channel)->get_endpoints("");  // no URL to filter by: every host name's
        EXPECT_TRUE(all) << (all ? "" : all.error().text);
        if (all) {
            EXPECT_EQ(all->endpoints.size(), 41u);
            if (!all->endpoints.empty()) {
                EXPECT_EQ(all->endpoints.back().endpoint_url, "opc.tcp://alias-40:" + std::to_string(port) + "/peer");
            }
        }
        co_await (*channel)->close();
        done = true;
    }, asio::detached);
    io.run_for(std::chrono::seconds(30));
    EXPECT_TRUE(done);
    EXPECT_GE(sent_chunks, 4);
    EXPECT_GE(received_chunks, 4);
}

TEST_F(NodeOpcua, OverLimitChunkGetsErrTcpMessageTooLarge) {
    std::uint16_t port = 0;
    auto peer = start_server(port, 8192);
    wire::Bytes send = wire::encode_hello({0, {8192, 8192, 0, 0}, "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer"});
    const wire::Bytes over = hvx_test::bytes("4D 53 47 46 00 00 10 00 01 00 00 00 01 00 00 00");  // declares 1 MiB
    asio::io_context io;
    std::optional<wire::ErrorMessage> error;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        asio::ip::tcp::socket socket(io);
        co_await socket.async_connect({asio::ip::make_address("127.0.0.1"), port}, use_tuple);
        co_await asio::async_write(socket, asio::buffer(send), use_tuple);
        wire::ChunkReader reader(1 << 20);
        std::array<std::uint8_t, 4096> buffer;
        bool sent_over = false;
        for (;;) {
            auto next = reader.next();
            if (next && *next) {
                const auto& message = **next;
                if (message[0] == 'A' && !sent_over) {
                    sent_over = true;
                    co_await asio::async_write(socket, asio::buffer(over), use_tuple);
                } else if (message[0] == 'E') {
                    if (auto err = wire::decode_error(message)) error = *err;
                    co_return;
                }
                continue;
            }
            auto [ec, n] = co_await socket.async_read_some(asio::buffer(buffer), use_tuple);
            if (ec) co_return;
            reader.append(std::span(buffer.data(), n));
        }
    }, asio::detached);
    io.run_for(std::chrono::seconds(20));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->status, status::Bad_TcpMessageTooLarge);
}

}  // namespace
