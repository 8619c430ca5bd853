/*
 * Runs the client channel against a server over real loopback sockets and checks what passes
 * between them, mostly through the client's tap, which sees the chunks sent and received. The
 * Loopback fixture runs the real server; a scripted server instead puts a ConnectionHandler behind
 * a socket and lets the test hold back, replace or drop its MSG chunks; a raw socket sends bytes
 * the client would not. Client, server and test body are coroutines on one io_context run by a
 * single thread, so they share counters and vectors without locks. Test bodies set a flag at their
 * end, and the run has a time limit, so a hang shows up as a failed check.
 */
#include "abort_chunk.hpp"
#include "loopback.hpp"

#include <ua/server/connection.hpp>
#include <ua/wire/frame.hpp>

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include <hvx_test/support.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ua;
using ua_test::Loopback;
// Makes an awaited operation return its error code as the first tuple element instead of throwing,
// since a closed connection is an expected result here.
constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);

// What the tap saw of one chunk, copied out because the tests look at it after the channel has
// gone. token_id stays empty for HEL, ACK and OPN, which carry none.
struct Seen {
    std::string type;
    ua::wire::Direction direction;
    std::uint32_t request_id;
    std::optional<std::uint32_t> token_id;
    char chunk_type;
};

// Returns a tap that appends to `seen`, which it holds by reference, so the vector must outlive
// the channel. The tap also checks the body range it is given, and decodes the body where one
// chunk holds the whole message.
client::ChunkTap recorder(std::vector<Seen>& seen) {
    // (direction, request id) of the messages with intermediate chunks.
    return [&seen, chunked = std::set<std::pair<int, std::uint32_t>>{}](const client::TapChunk& chunk) mutable {
        EXPECT_LE(chunk.body_start, chunk.body_end);
        EXPECT_LE(chunk.body_end, chunk.bytes.size());
        const std::string type(chunk.bytes.begin(), chunk.bytes.begin() + 3);
        const std::pair<int, std::uint32_t> message{int(chunk.direction), chunk.request_id};
        // The last chunk of a long message is marked 'F' just like a message in one chunk. For C,
        // C, F the remembered key shows that the F holds only the tail, which would not decode.
        // The direction is part of the key because a request and its response share an id.
        if (chunk.bytes[3] == 'C') chunked.insert(message);
        // The body range of a message in one chunk is exactly the encoded service message.
        const bool whole = chunk.bytes[3] == 'F' && !chunked.contains(message);
        if (whole && (type == "OPN" || type == "MSG")) {
            const auto body = chunk.bytes.subspan(chunk.body_start, chunk.body_end - chunk.body_start);
            EXPECT_TRUE(wire::decode_message(body).has_value()) << type << " body at " << chunk.body_start;
        }
        seen.push_back({type, chunk.direction, chunk.request_id, chunk.token_id, static_cast<char>(chunk.bytes[3])});
    };
}

TEST(Loopback, GetEndpointsAndFindServersWithTheTapInOrder) {
    Loopback loop;
    std::vector<Seen> seen;
    loop.run([&]() -> asio::awaitable<void> {
        client::ChannelOptions options;
        options.tap = recorder(seen);
        auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), options);
        // The checks in these coroutines are EXPECT followed by co_return, because ASSERT macros
        // contain a plain return, which a coroutine may not use.
        EXPECT_TRUE(channel) << channel.error().text;
        if (!channel) co_return;
        auto endpoints = co_await (*channel)->get_endpoints(loop.url());
        EXPECT_TRUE(endpoints) << endpoints.error().text;
        if (!endpoints) co_return;
        EXPECT_EQ(endpoints->endpoints.size(), 1u);
        // Built from the host, the listening port and the path at answer time.
        EXPECT_EQ(endpoints->endpoints[0].endpoint_url, loop.url());
        EXPECT_EQ(endpoints->endpoints[0].security_policy_uri, "http://opcfoundation.org/UA/SecurityPolicy#None");
        // Changes the port the server puts in its answers, not the socket it listens on. The open
        // channel goes on working, and the next answer must already show 4999.
        loop.server.listening_port() = 4999;
        auto servers = co_await (*channel)->find_servers(loop.url());
        EXPECT_TRUE(servers) << servers.error().text;
        if (!servers) co_return;
        EXPECT_EQ(servers->servers.size(), 1u);
        EXPECT_EQ(servers->servers[0].discovery_urls, std::vector<opc_core::NullableString>{"opc.tcp://127.0.0.1:4999/halvex"});
        EXPECT_EQ(servers->servers[0].application_uri, "urn:halvex:server");
        co_await (*channel)->close();
        EXPECT_FALSE((*channel)->is_open());
    });
    std::vector<std::string> order;
    for (const auto& s : seen) order.push_back(s.type + (s.direction == ua::wire::Direction::Received ? "<" : ">"));
    // Requests are awaited one at a time, so the order is fixed. CLO is last, as a close gets no
    // response.
    EXPECT_EQ(order, (std::vector<std::string>{"HEL>", "ACK<", "OPN>", "OPN<", "MSG>", "MSG<", "MSG>", "MSG<", "CLO>"}));
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[2].request_id, seen[3].request_id);
    EXPECT_EQ(seen[4].request_id, seen[5].request_id);
    EXPECT_NE(seen[4].request_id, seen[6].request_id);
    // The token is issued by the OPN response, so the four chunks up to and including it have
    // none, while the MSG and CLO chunks that follow do.
    EXPECT_FALSE(seen[0].token_id || seen[1].token_id || seen[2].token_id || seen[3].token_id);
    EXPECT_TRUE(seen[4].token_id && seen[8].token_id);
}

TEST(Loopback, Ipv6HostsGoInBrackets) {
    asio::io_context io;
    std::error_code ec;
    asio::ip::tcp::acceptor acceptor(io);
    const asio::ip::tcp::endpoint any_port{asio::ip::make_address("::1"), 0};
    // Each step runs only if the one before succeeded, so `ec` keeps the first error, and a
    // machine without IPv6 skips the test instead of failing it.
    acceptor.open(any_port.protocol(), ec);
    if (!ec) acceptor.bind(any_port, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) GTEST_SKIP() << "no IPv6 loopback: " << ec.message();
    auto config = Loopback::make_config();
    // The host is configured without brackets; the server has to add them when it builds the url,
    // or the colons of the address would run into the one before the port.
    config.host = "::1";
    server::Server server(config);
    asio::co_spawn(io, server.run(acceptor), asio::detached);
    const std::string url = "opc.tcp://[::1]:" + std::to_string(acceptor.local_endpoint().port()) + "/halvex";
    bool done = false;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        const client::ChannelOptions options;
        auto channel = co_await client::Channel::open(io.get_executor(), url, options);
        EXPECT_TRUE(channel) << (channel ? "" : channel.error().text);
        if (channel) {
            auto endpoints = co_await (*channel)->get_endpoints(url);
            EXPECT_TRUE(endpoints) << (endpoints ? "" : endpoints.error().text);
            if (endpoints && !endpoints->endpoints.empty()) { EXPECT_EQ(endpoints->endpoints[0].endpoint_url, url); }
            co_await (*channel)->close();
        }
        done = true;
        server.stop();
    }, asio::detached);
    io.run_for(std::chrono::seconds(10));
    EXPECT_TRUE(done);
}

TEST(Loopback, LargeMessagesSpanManyChunksBothWaysWithSmallBuffers) {
    auto config = Loopback::make_config();
    // The path is there for its length: the server puts it in its endpoint urls, which makes the
    // response large, while the url in the request below makes the request large.
    config.path = "/" + std::string(40000, 'p');
    config.limits.receive_buffer_size = 8192;
    config.limits.send_buffer_size = 8192;
    Loopback loop(config);
    std::vector<Seen> seen;
    loop.run([&]() -> asio::awaitable<void> {
        client::ChannelOptions options;
        options.receive_buffer_size = 8192;
        options.send_buffer_size = 8192;
        options.tap = recorder(seen);
        auto channel = co_await client::Channel::open(loop.io.get_executor(), "opc.tcp://127.0.0.1:" + std::to_string(loop.port()), options);
        EXPECT_TRUE(channel) << channel.error().text;
        if (!channel) co_return;
        EXPECT_EQ((*channel)->acknowledged().receive_buffer_size, 8192u);
        // The answer must name the server's own url, not repeat the one asked for.
        auto endpoints = co_await (*channel)->get_endpoints("opc.tcp://x/" + std::string(30000, 'q'));
        EXPECT_TRUE(endpoints) << endpoints.error().text;
        if (endpoints) {
            EXPECT_EQ(endpoints->endpoints.at(0).endpoint_url, "opc.tcp://127.0.0.1:" + std::to_string(loop.port()) + config.path);
        }
    });
    int sent_c = 0, received_c = 0;
    for (const auto& s : seen)
        if (s.type == "MSG" && s.chunk_type == 'C') (s.direction == ua::wire::Direction::Received ? received_c : sent_c) += 1;
    // The request's url has 30012 bytes. At 8168 body bytes a chunk that makes three full chunks
    // and a final one with the rest, so three are marked 'C'.
    EXPECT_GE(sent_c, 3);
    // One copy of the 40001-byte path would fill about five chunks. Two copies, 80002 bytes, fill
    // nine of 8168 (73512 bytes) and run into a tenth, which gives nine marked 'C'.
    EXPECT_GE(received_c, 9);
}

TEST(Loopback, SizeLimitsFailTheRequestNotTheChannel) {
    auto config = Loopback::make_config();
    config.limits.max_message_size = 20000;
    Loopback loop(config);
    loop.run([&]() -> asio::awaitable<void> {
        client::ChannelOptions options;
        auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), options);
        EXPECT_TRUE(channel);
        if (!channel) co_return;
        // The url alone has 30012 bytes, over the server's 20000. The short request after it uses
        // the same channel and must succeed.
        auto too_big = co_await (*channel)->get_endpoints("opc.tcp://x/" + std::string(30000, 'q'));
        EXPECT_FALSE(too_big);
        if (!too_big) { EXPECT_EQ(too_big.error().status, status::Bad_RequestTooLarge); }
        auto fine = co_await (*channel)->get_endpoints(loop.url());
        EXPECT_TRUE(fine);
    });

    auto big = Loopback::make_config();
    big.path = "/" + std::string(70000, 'p');
    Loopback second(big);
    second.run([&]() -> asio::awaitable<void> {
        client::ChannelOptions options;
        // The other direction: now the client sets the limit, and the server's path of 70001 bytes
        // takes the response over 65536.
        options.max_message_size = 65536;
        auto channel = co_await client::Channel::open(second.io.get_executor(), second.url(), options);
        EXPECT_TRUE(channel);
        if (!channel) co_return;
        auto too_big = co_await (*channel)->get_endpoints(second.url());
        EXPECT_FALSE(too_big);
        if (!too_big) { EXPECT_EQ(too_big.error().status, status::Bad_ResponseTooLarge); }
        EXPECT_TRUE((*channel)->is_open());
    });
}

// A raw connection: writes `send`, then reads until the server closes.
asio::awaitable<wire::Bytes> exchange(asio::io_context& io, std::uint16_t port, wire::Bytes send) {
    // `send` is a by-value parameter, so the bytes live in the coroutine frame until the write is
    // done, even if the caller passed a temporary.
    asio::ip::tcp::socket socket(io);
    co_await socket.async_connect({asio::ip::make_address("127.0.0.1"), port}, use_tuple);
    if (!send.empty()) co_await asio::async_write(socket, asio::buffer(send), use_tuple);
    wire::Bytes got(1 << 16);
    // Without a completion condition async_read goes on until the buffer is full or an error
    // occurs. Here the end of the stream is the expected error, so `ec` is not looked at and `n`
    // tells how much arrived. A reply of more than 65536 bytes would be cut off.
    auto [ec, n] = co_await asio::async_read(socket, asio::buffer(got), use_tuple);
    got.resize(n);
    co_return got;
}

TEST(Loopback, BadInputGetsAnErrThenTheConnectionCloses) {
    Loopback loop;
    const wire::Bytes hello = wire::encode_hello({0, {8192, 8192, 0, 0}, "opc.tcp://127.0.0.1"});
    // Encoded for its length alone. An acknowledgement has no strings, so its length is the same
    // whatever limits the server puts in it.
    const wire::Bytes ack_size = wire::encode_acknowledge({0, {8192, 8192, 0, 0}});
    struct Case {
        std::string name;
        wire::Bytes send;
        std::uint32_t status;
    };
    wire::Bytes over = hello;
    // The header of a MSG chunk that declares 0x2001, or 8193, bytes where the Hello allowed 8192.
    // No body follows, so the ERR has to come from the declared size alone.
    for (auto b : {0x4D, 0x53, 0x47, 0x46, 0x01, 0x20, 0x00, 0x00}) over.push_back(static_cast<std::uint8_t>(b));
    wire::Bytes twice = hello;
    twice.insert(twice.end(), hello.begin(), hello.end());
    std::vector<Case> cases{
        {"message before Hello", {0x4D, 0x53, 0x47, 0x46, 0x10, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, status::Bad_TcpMessageTypeInvalid},
        {"chunk over the receive buffer", over, status::Bad_TcpMessageTooLarge},
        {"second Hello", twice, status::Bad_TcpMessageTypeInvalid},
        {"unknown type", {0x58, 0x59, 0x5A, 0x46, 8, 0, 0, 0}, status::Bad_TcpMessageTypeInvalid},
    };
    loop.run([&]() -> asio::awaitable<void> {
        for (const auto& c : cases) {
            auto got = co_await exchange(loop.io, loop.port(), c.send);
            // The Hello's acknowledgement comes first where there was one.
            std::span<const std::uint8_t> rest(got);
            // An acknowledgement starts with 'A' and an ERR with 'E'. The cases that begin with
            // something other than a Hello get no acknowledgement, so nothing is cut off for them.
            if (rest.size() >= ack_size.size() && rest[0] == 'A') rest = rest.subspan(ack_size.size());
            auto err = wire::decode_error(rest);
            EXPECT_TRUE(err) << c.name;
            if (err) {
                EXPECT_EQ(err->status, c.status) << c.name;
            }
        }
    });
}

TEST(Loopback, SilentClientsAreDroppedAfterTheHelloTimeout) {
    auto config = Loopback::make_config();
    config.hello_timeout = std::chrono::milliseconds(100);
    Loopback loop(config);
    loop.run([&]() -> asio::awaitable<void> {
        const auto start = std::chrono::steady_clock::now();
        // Nothing is sent, so the read can end only when the server drops the connection. It does
        // so without an ERR, hence the empty result. The 5 s bound is far above the 100 ms timeout
        // to allow for a slow machine.
        auto got = co_await exchange(loop.io, loop.port(), {});
        EXPECT_TRUE(got.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    });
}

TEST(Loopback, RenewedTokenIsUsedAndAccepted) {
    Loopback loop;
    loop.run([&]() -> asio::awaitable<void> {
        client::ChannelOptions options;
        options.channel_lifetime_ms = 1;  // clamped to 10 s
        auto channel = co_await client::Channel::open(loop.io.get_executor(), loop.url(), options);
        EXPECT_TRUE(channel);
        if (!channel) co_return;
        // A copy, as renew() changes the channel's token and the old ids are needed to compare
        // with.
        const auto first = (*channel)->token();
        EXPECT_EQ(first.revised_lifetime, 10000u);
        auto renewed = co_await (*channel)->renew();
        EXPECT_TRUE(renewed) << (renewed ? "" : renewed.error().text);
        // Renewal keeps the channel and replaces its token. The request after it shows that the
        // server accepts messages sent once the token has changed.
        EXPECT_EQ((*channel)->token().channel_id, first.channel_id);
        EXPECT_NE((*channel)->token().token_id, first.token_id);
        auto endpoints = co_await (*channel)->get_endpoints(loop.url());
        EXPECT_TRUE(endpoints) << (endpoints ? "" : endpoints.error().text);
    });
}

// A server whose chunks answering service requests pass through `rewrite` on their way out,
// which may replace each with other messages or with none.
using Rewrite = std::function<std::vector<wire::Bytes>(const wire::Bytes&)>;

// Serves a single connection until a read fails: received bytes go to a ConnectionHandler, and
// what it wants sent is written back. `acceptor` and `config` are references and must stay alive
// while the coroutine runs; `rewrite` and `clock` are its own.
asio::awaitable<void> scripted_server(asio::ip::tcp::acceptor& acceptor, const server::ServerConfig& config,
                                      Rewrite rewrite, server::ConnectionHandler::Clock clock = {}) {
    auto [ec, socket] = co_await acceptor.async_accept(use_tuple);
    if (ec) co_return;
    // As the real server: without it two writes in a row wait for the client's delayed ACK.
    socket.set_option(asio::ip::tcp::no_delay(true), ec);
    // The callback supplies the port for the urls in the answers. It is always 1 here, so the urls
    // a scripted server reports do not lead back to it.
    server::ConnectionHandler handler(config, [] { return std::uint16_t{1}; }, 9, std::move(clock));
    std::array<std::uint8_t, 65536> buffer;
    for (;;) {
        auto [read_error, n] = co_await socket.async_read_some(asio::buffer(buffer), use_tuple);
        if (read_error) co_return;
        for (auto& out : handler.on_bytes(std::span(buffer.data(), n)).send) {
            // Only MSG chunks start with 'M'. ACK, OPN and ERR go out unchanged, so a script does
            // not get in the way of opening the channel and can count service answers from 1.
            const auto sent = out[0] == 'M' ? rewrite(out) : std::vector<wire::Bytes>{out};
            for (const auto& bytes : sent) co_await asio::async_write(socket, asio::buffer(bytes), use_tuple);
        }
    }
}

// Runs `body` with a client channel to a scripted server.
template <class F>
void with_scripted_server(Rewrite rewrite, client::ChannelOptions options, F body) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
    const server::ServerConfig config;
    asio::co_spawn(io, scripted_server(acceptor, config, std::move(rewrite)), asio::detached);
    bool done = false;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        auto channel = co_await client::Channel::open(
            io.get_executor(), "opc.tcp://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()), options);
        EXPECT_TRUE(channel) << (channel ? "" : channel.error().text);
        if (channel) co_await body(**channel);
        done = true;
        std::error_code ignored;
        acceptor.close(ignored);
        // The server may still be waiting in a read, which would keep run_for busy for its full 10
        // s. Stopping the context ends it as soon as the body is done.
        io.stop();
    }, asio::detached);
    io.run_for(std::chrono::seconds(10));
    EXPECT_TRUE(done);
}

// A lax server that revises every lifetime to 0 and never lets a token run out (its clock stands
// still; our own server closes a channel whose token expired): the client's floor keeps its
// renewals apart.
TEST(Loopback, ARevisedLifetimeOfZeroDoesNotRenewBackToBack) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
    server::ServerConfig config;
    config.max_token_lifetime_ms = 0;
    server::ConnectionHandler::Clock frozen{[] { return std::int64_t{0}; }, {}};
    const Rewrite unchanged = [](const wire::Bytes& bytes) { return std::vector<wire::Bytes>{bytes}; };
    asio::co_spawn(io, scripted_server(acceptor, config, unchanged, frozen), asio::detached);
    // Held by a shared_ptr that the tap copies, so the counter does not depend on the lifetime of
    // the coroutine that sets up the tap.
    auto opens = std::make_shared<int>(0);
    bool done = false;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        client::ChannelOptions options;
        options.tap = [opens](const client::TapChunk& chunk) {
            // Counts the OPN messages the client sends. The one that opens the channel is
            // included, so the count is one more than the number of renewals.
            if (chunk.direction == ua::wire::Direction::Sent && chunk.bytes.size() > 3 && chunk.bytes[0] == 'O') ++*opens;
        };
        auto channel = co_await client::Channel::open(
            io.get_executor(), "opc.tcp://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()), options);
        EXPECT_TRUE(channel);
        if (channel) {
            EXPECT_EQ((*channel)->token().revised_lifetime, 0u);
            asio::steady_timer wait(io);
            // The test sends nothing during the wait, so any further OPN comes from the client's
            // own renewal timer.
            wait.expires_after(std::chrono::milliseconds(1'600));
            co_await wait.async_wait(asio::use_awaitable);
            EXPECT_TRUE((*channel)->is_open());
        }
        done = true;
        std::error_code ignored;
        acceptor.close(ignored);
        io.stop();
    }, asio::detached);
    io.run_for(std::chrono::seconds(10));
    EXPECT_TRUE(done);
    // Issued, then renewed every 750 ms: not thousands of renewals.
    EXPECT_GE(*opens, 2);
    // At 750 ms apart the OPNs go out at about 0, 750 and 1500 ms, three within the 1600 ms wait.
    // One more or less is allowed for timing.
    EXPECT_LE(*opens, 4);
}

TEST(Loopback, UnansweredRequestsTimeOut) {
    // The script drops every answer, so the Bad_Timeout can come only from the client's own 1000
    // ms limit, well inside the 10 s the run may take.
    with_scripted_server([](const wire::Bytes&) { return std::vector<wire::Bytes>{}; }, {},
                         [](client::Channel& channel) -> asio::awaitable<void> {
                             wire::GetEndpointsRequest request;
                             auto answer = co_await channel.request(request, 1000);
                             EXPECT_FALSE(answer);
                             if (!answer) { EXPECT_EQ(answer.error().status, status::Bad_Timeout); }
                         });
}

TEST(Loopback, ResponsesOutOfOrderReachTheirRequestsAndRequestsCarryTheirTimeoutHint) {
    // The server holds its answer to the first request back and sends it after the second's,
    // with the two sequence numbers swapped so that they still follow each other.
    int answers = 0;
    wire::Bytes held;
    // Called once per MSG chunk, so `answers` counts responses only as long as each of them fits
    // in one chunk, as these short ones do.
    auto rewrite = [&](const wire::Bytes& chunk) -> std::vector<wire::Bytes> {
        ++answers;
        if (answers == 1) {
            held = chunk;
            return {};
        }
        if (answers == 2) {
            wire::Bytes second = chunk;
            // Bytes 16 to 19 hold the sequence number, after the 8-byte header, the channel id and
            // the token id. If the held chunk has n and this one n + 1, the swap sends n first and
            // n + 1 second. The request ids behind them are untouched, and by those the client
            // must match each answer to its request.
            std::swap_ranges(second.begin() + 16, second.begin() + 20, held.begin() + 16);
            return {second, held};
        }
        return {chunk};
    };
    std::vector<std::uint32_t> hints;
    std::vector<std::uint32_t> handles;
    client::ChannelOptions options;
    options.request_timeout_ms = 4000;
    options.tap = [&](const client::TapChunk& chunk) {
        if (chunk.direction != ua::wire::Direction::Sent || chunk.bytes[0] != 'M') return;
        auto message = wire::decode_message(chunk.bytes.subspan(chunk.body_start));
        const wire::RequestHeader* header = message ? wire::request_header_of(*message) : nullptr;
        // ASSERT is allowed here, since the tap is an ordinary lambda that returns void and not a
        // coroutine.
        ASSERT_NE(header, nullptr);
        hints.push_back(header->timeout_hint);
        handles.push_back(header->request_handle);
    };
    with_scripted_server(rewrite, options, [](client::Channel& channel) -> asio::awaitable<void> {
        using namespace asio::experimental::awaitable_operators;
        // `&&` starts both requests and waits for both. Awaited one after the other, the first
        // would time out, as its answer is held until the second has been answered.
        auto [servers, endpoints] = co_await (channel.find_servers("opc.tcp://127.0.0.1") &&
                                              channel.get_endpoints("opc.tcp://127.0.0.1"));
        EXPECT_TRUE(servers) << (servers ? "" : servers.error().text);
        EXPECT_TRUE(endpoints) << (endpoints ? "" : endpoints.error().text);
        wire::GetEndpointsRequest request;
        auto last = co_await channel.request(request, 2500);
        EXPECT_TRUE(last) << (last ? "" : last.error().text);
    });
    EXPECT_EQ(answers, 3);
    // The first two requests carry the channel's default of 4000 ms, and the last carries the 2500
    // ms passed to request().
    EXPECT_EQ(hints, (std::vector<std::uint32_t>{4000, 4000, 2500}));
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_TRUE(handles[0] != handles[1] && handles[1] != handles[2] && handles[0] != handles[2]);
}

TEST(Loopback, AnAbortChunkFailsOnlyItsRequestAndAnErrFailsTheChannel) {
    int answers = 0;
    // One step for each request that reaches the server: an abort chunk in place of the answer,
    // then the real answer, then an ERR message.
    auto rewrite = [&](const wire::Bytes& chunk) -> std::vector<wire::Bytes> {
        switch (++answers) {
        case 1: return {ua_test::abort_of(chunk, status::Bad_ResponseTooLarge, "too large for the client")};
        case 2: return {chunk};
        default: return {wire::encode_error({status::Bad_TcpMessageTooLarge, "over the limit"})};
        }
    };
    std::vector<Seen> seen;
    client::ChannelOptions options;
    options.tap = recorder(seen);
    with_scripted_server(rewrite, options, [](client::Channel& channel) -> asio::awaitable<void> {
        auto aborted = co_await channel.get_endpoints("opc.tcp://127.0.0.1");
        EXPECT_FALSE(aborted);
        if (!aborted) { EXPECT_EQ(aborted.error().text, "Bad_ResponseTooLarge: too large for the client"); }
        EXPECT_TRUE(channel.is_open());
        // A normal answer on the same channel shows that the abort ended its own request and
        // nothing more.
        auto answered = co_await channel.get_endpoints("opc.tcp://127.0.0.1");
        EXPECT_TRUE(answered) << (answered ? "" : answered.error().text);
        auto refused = co_await channel.get_endpoints("opc.tcp://127.0.0.1");
        EXPECT_FALSE(refused);
        if (!refused) { EXPECT_EQ(refused.error().text, "Bad_TcpMessageTooLarge: over the limit"); }
        EXPECT_FALSE(channel.is_open());
        auto after = co_await channel.get_endpoints("opc.tcp://127.0.0.1");
        EXPECT_FALSE(after);
        // A request made after the ERR fails with the status that closed the channel, so a caller
        // who comes late still learns the cause.
        if (!after) { EXPECT_EQ(after.error().status, status::Bad_TcpMessageTooLarge); }
    });
    std::vector<std::string> received;
    for (const auto& s : seen)
        if (s.direction == ua::wire::Direction::Received) received.push_back(s.type + s.chunk_type);
    // The abort shows up as MSG with chunk type 'A'. The fourth request adds nothing, as the
    // channel was closed by then.
    EXPECT_EQ(received, (std::vector<std::string>{"ACKF", "OPNF", "MSGA", "MSGF", "ERRF"}));
}

// An ERR or abort body with a reason over the 4096 bytes one may carry, as a careless peer sends it.
wire::Bytes overlong_error(wire::Bytes head, std::uint32_t status_code) {
    const std::string reason(5000, 'r');
    for (std::uint32_t field : {status_code, static_cast<std::uint32_t>(reason.size())})
        for (int i = 0; i < 4; ++i) head.push_back(static_cast<std::uint8_t>(field >> (8 * i)));
    head.insert(head.end(), reason.begin(), reason.end());
    const auto size = static_cast<std::uint32_t>(head.size());
    // The size can be filled in only now that everything is appended. An ERR has 8 + 4 + 4 + 5000
    // = 5016 bytes, 0x1398, so bytes 4 to 7 become 98 13 00 00.
    for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return head;
}

TEST(Loopback, AnOverlongReasonIsIgnoredAndItsStatusReported) {
    int answers = 0;
    auto rewrite = [&](const wire::Bytes& chunk) -> std::vector<wire::Bytes> {
        if (++answers == 1) {
            // Keeps the chunk's own headers, so the abort carries the sequence number and request
            // id that the client expects, and replaces only the body.
            wire::Bytes head(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(wire::parse_secure_chunk(chunk)->body_start));
            head[3] = 'A';
            return {overlong_error(head, status::Bad_ResponseTooLarge)};
        }
        return {overlong_error({'E', 'R', 'R', 'F', 0, 0, 0, 0}, status::Bad_TcpMessageTooLarge)};
    };
    const client::ChannelOptions options;
    with_scripted_server(rewrite, options, [](client::Channel& channel) -> asio::awaitable<void> {
        auto aborted = co_await channel.get_endpoints("opc.tcp://127.0.0.1");
        EXPECT_FALSE(aborted);
        // The expected text is that of the bare status, with no trace of the reason. The overlong
        // reason must not change what the message does either: an abort leaves the channel open,
        // an ERR closes it.
        if (!aborted) { EXPECT_EQ(aborted.error().text, error(status::Bad_ResponseTooLarge).text); }
        EXPECT_TRUE(channel.is_open());
        auto refused = co_await channel.get_endpoints("opc.tcp://127.0.0.1");
        EXPECT_FALSE(refused);
        if (!refused) { EXPECT_EQ(refused.error().text, error(status::Bad_TcpMessageTooLarge).text); }
        EXPECT_FALSE(channel.is_open());
    });
}

TEST(Loopback, InvalidUrlsAndUnreachableServersFail) {
    asio::io_context io;
    bool done = false;
    const hvx_test::RefusingPort nothing_listens;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        const client::ChannelOptions options;
        // The wrong scheme is reported as an error of the url itself, with the url quoted in the
        // text.
        auto bad = co_await client::Channel::open(io.get_executor(), "http://127.0.0.1:1", options);
        EXPECT_FALSE(bad);
        if (!bad) { EXPECT_EQ(bad.error().text, "Bad_TcpEndpointUrlInvalid: Endpoint url http://127.0.0.1:1 is not a valid / supported url"); }
        // Here the url is valid and the connection is refused, which must come back as an error
        // value and not as an exception.
        auto closed = co_await client::Channel::open(io.get_executor(), "opc.tcp://127.0.0.1:" + std::to_string(nothing_listens.port()), options);
        EXPECT_FALSE(closed);
        if (!closed) { EXPECT_EQ(closed.error().status, status::Bad_ServerNotConnected); }
        done = true;
    }, asio::detached);
    io.run_for(std::chrono::seconds(10));
    EXPECT_TRUE(done);
}

}  // namespace
