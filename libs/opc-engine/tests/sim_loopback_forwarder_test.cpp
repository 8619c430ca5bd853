// The relay from the bench's second loopback family to its own listener, over real sockets: bytes
// both ways, a half-close passed on so the answer still arrives, a refused target, and a closed
// forwarder that takes no more connections.
#include <opc_engine/sim/loopback_forwarder.hpp>
#include <opc_engine/sim/loopback_listener.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/this_coro.hpp>
#include <asio/read.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace opc_engine::sim;
using asio::ip::tcp;
constexpr auto nothrow = asio::experimental::as_tuple(asio::use_awaitable);

// A server on 127.0.0.1 that reads a whole request (to the end of the client's stream) and then
// answers "answer:" and the request.
asio::awaitable<void> answer_after_end(std::shared_ptr<tcp::acceptor> server) {
    auto [accept_error, socket] = co_await server->async_accept(nothrow);
    if (accept_error) co_return;
    std::string request;
    auto [read_error, read] = co_await asio::async_read(socket, asio::dynamic_buffer(request), nothrow);
    (void)read_error;
    (void)read;
    const std::string answer = "answer:" + request;
    (void)co_await asio::async_write(socket, asio::buffer(answer), nothrow);
}

// Connects to `to`, sends `request`, ends its stream and reads to the end; the connect error when
// it fails.
asio::awaitable<void> ask(tcp::endpoint to, std::string request, std::string& answer, std::error_code& connect_error) {
    tcp::socket socket(co_await asio::this_coro::executor);
    auto [error] = co_await socket.async_connect(to, nothrow);
    connect_error = error;
    if (error) co_return;
    (void)co_await asio::async_write(socket, asio::buffer(request), nothrow);
    socket.shutdown(asio::socket_base::shutdown_send);
    (void)co_await asio::async_read(socket, asio::dynamic_buffer(answer), nothrow);
}

struct Forwarding {
    asio::io_context io;
    std::shared_ptr<tcp::acceptor> target = listen_on_loopback(io, "127.0.0.1", 0, false).value();
    std::shared_ptr<tcp::acceptor> other = listen_on_other_loopback(io, target->local_endpoint());
    tcp::endpoint other_endpoint() const { return other->local_endpoint(); }
    void forward() { asio::co_spawn(io, loopback_forwarder(other, target->local_endpoint()), asio::detached); }
};

TEST(SimLoopbackForwarder, TheOtherFamilyIsRelayedAndAHalfCloseStillGetsTheAnswer) {
    Forwarding f;
    if (!f.other) GTEST_SKIP() << "no IPv6 loopback here";
    EXPECT_EQ(f.other_endpoint().address().to_string(), "::1");
    EXPECT_EQ(f.other_endpoint().port(), f.target->local_endpoint().port());
    f.forward();
    asio::co_spawn(f.io, answer_after_end(f.target), asio::detached);
    std::string answer;
    std::error_code connect_error;
    const std::string request(20'000, 'q');  // more than one copy buffer
    asio::co_spawn(f.io, ask(f.other_endpoint(), request, answer, connect_error), [&](std::exception_ptr) { f.io.stop(); });
    f.io.run();
    EXPECT_FALSE(connect_error) << connect_error.message();
    EXPECT_EQ(answer, "answer:" + request);
}

TEST(SimLoopbackForwarder, ARefusedTargetClosesTheClientWithoutAByte) {
    Forwarding f;
    if (!f.other) GTEST_SKIP() << "no IPv6 loopback here";
    f.forward();
    f.target->close();  // the bench stopped listening
    std::string answer;
    std::error_code connect_error;
    asio::co_spawn(f.io, ask(f.other_endpoint(), "hello", answer, connect_error), [&](std::exception_ptr) { f.io.stop(); });
    f.io.run();
    EXPECT_FALSE(connect_error) << connect_error.message();
    EXPECT_EQ(answer, "");
}

TEST(SimLoopbackForwarder, AClosedForwarderTakesNoMoreConnections) {
    Forwarding f;
    if (!f.other) GTEST_SKIP() << "no IPv6 loopback here";
    const auto endpoint = f.other_endpoint();
    f.forward();
    f.other->close();
    std::string answer;
    std::error_code connect_error;
    asio::co_spawn(f.io, ask(endpoint, "hello", answer, connect_error), [&](std::exception_ptr) { f.io.stop(); });
    f.io.run();
    EXPECT_EQ(connect_error, asio::error::connection_refused) << connect_error.message();
}

TEST(SimLoopbackForwarder, OnlyALoopbackAddressHasAnotherFamily) {
    asio::io_context io;
    EXPECT_EQ(listen_on_other_loopback(io, {asio::ip::make_address("192.0.2.10"), 4841}), nullptr);
    auto from_v6 = listen_on_other_loopback(io, {asio::ip::make_address("::1"), 0});
    ASSERT_NE(from_v6, nullptr);
    EXPECT_EQ(from_v6->local_endpoint().address().to_string(), "127.0.0.1");
}

}  // namespace
