// Bytes from a server, as the client channel meets them: a loopback server answers the client's
// Hello with the input and then ends its side. The first byte picks whether a valid Acknowledge
// (and an OpenSecureChannel answer) goes first, so the fuzzer reaches the open channel and its
// GetEndpoints answer. The client must fail or succeed without a crash and without waiting for
// its time-outs.
#include <ua/client/channel.hpp>
#include <ua/wire/frame.hpp>
#include <ua/wire/services.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace {

using namespace ua;
using namespace ua::wire;

constexpr auto use_tuple = asio::experimental::as_tuple(asio::use_awaitable);

Bytes opening_answers(bool with_open) {
    Bytes out = encode_acknowledge({0, {65536, 65536, 0, 0}});
    if (!with_open) return out;
    OpenSecureChannelResponse response;
    response.security_token = {1, 1, {0}, 60'000};
    std::uint32_t sequence = 1;
    auto chunks = split_message({MessageType::Open, 1, none_asymmetric_header(), 1}, encode_message(response),
                                {65536, 0, 0}, sequence, status::Bad_ResponseTooLarge);
    for (const auto& chunk : *chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

asio::awaitable<void> serve_once(asio::ip::tcp::acceptor& acceptor, const Bytes& reply) {
    auto [accept_error, socket] = co_await acceptor.async_accept(use_tuple);
    if (accept_error) co_return;
    std::array<std::uint8_t, 65536> buffer;
    co_await socket.async_read_some(asio::buffer(buffer), use_tuple);  // the Hello
    co_await asio::async_write(socket, asio::buffer(reply), use_tuple);
    std::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    for (;;) {
        auto [read_error, n] = co_await socket.async_read_some(asio::buffer(buffer), use_tuple);
        if (read_error) break;
    }
}

asio::awaitable<void> client_once(asio::io_context& io, std::string url) {
    client::ChannelOptions options;
    options.request_timeout_ms = 1000;
    auto channel = co_await client::Channel::open(io.get_executor(), url, options);
    if (!channel) co_return;
    auto endpoints = co_await (*channel)->get_endpoints(url);
    (void)endpoints;
    co_await (*channel)->close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static asio::io_context io;
    static asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    Bytes reply;
    if (data[0] & 1) reply = opening_answers(data[0] & 2);
    reply.insert(reply.end(), data + 1, data + size);
    const std::string url = "opc.tcp://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port());
    asio::co_spawn(io, serve_once(acceptor, reply), asio::detached);
    asio::co_spawn(io, client_once(io, url), asio::detached);
    io.restart();
    io.run();
    return 0;
}
