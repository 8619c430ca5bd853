// A server's run ends only once the tasks it started have: the subscription ticker and the
// connections it accepted use the server, and its owner lets the server go when the run returns.
#include "loopback.hpp"

#include <ua/server/service_set.hpp>

#include <asio/read.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace ua;
using ua_test::Loopback;

// The run stopped with a client connected (`stop`) or with its listener closed under it.
class ServerStop : public testing::TestWithParam<bool> {};

TEST_P(ServerStop, TheRunReturnsAfterItsTickerAndConnectionsAndLeavesNothingBehind) {
    const bool by_stop = GetParam();
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    auto config = Loopback::make_config();
    config.services = std::make_shared<server::ServiceSet>(server::ServiceConfig{}, config.application_uri);
    auto server = std::make_shared<server::Server>(config);
    asio::ip::tcp::socket client(io);
    bool returned = false;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            co_await server->run(acceptor);
            returned = true;
            server.reset();
        },
        asio::detached);
    client.connect(acceptor.local_endpoint());
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            // A few of the ticker's rounds, with the connection accepted and served.
            asio::steady_timer pause(io, std::chrono::milliseconds(50));
            co_await pause.async_wait(asio::use_awaitable);
            if (by_stop) {
                server->stop();
            } else {
                acceptor.close();
            }
        },
        asio::detached);
    // Runs until no work is left: a ticker or a connection that outlived the run would either
    // keep it going or run on a server already let go.
    io.run_for(std::chrono::seconds(10));
    EXPECT_TRUE(io.stopped()) << "work was left after the run";
    EXPECT_TRUE(returned);
    std::string got;
    std::error_code ec;
    client.non_blocking(true);
    asio::read(client, asio::dynamic_buffer(got), ec);
    EXPECT_EQ(ec, asio::error::eof) << "the connection ends with the run";
}

INSTANTIATE_TEST_SUITE_P(Ways, ServerStop, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Stopped" : "ListenerClosed"; });

}  // namespace
