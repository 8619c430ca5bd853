#include <hvx_core/connect_in_turn.hpp>

#include <hvx_test/support.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using asio::ip::tcp;
using namespace std::chrono_literals;

TEST(ConnectInTurn, AnAddressThatDoesNotAnswerLeavesTimeForTheNext) {
    asio::io_context io;
    const hvx_test::SilentPort silent;
    const hvx_test::RefusingPort refusing;
    tcp::acceptor live(io, {asio::ip::make_address("127.0.0.1"), 0});
    const tcp::endpoint silent_at{asio::ip::make_address("127.0.0.1"), silent.port()};
    const tcp::endpoint refusing_at{asio::ip::make_address("127.0.0.1"), refusing.port()};
    struct Case {
        const char* what;
        std::vector<tcp::endpoint> addresses;
        std::error_code want;
    };
    const Case cases[] = {
        {"silent, then live", {silent_at, live.local_endpoint()}, {}},
        {"silent, silent, then live", {silent_at, silent_at, live.local_endpoint()}, {}},
        {"refusing, then live", {refusing_at, live.local_endpoint()}, {}},
        {"live, then silent", {live.local_endpoint(), silent_at}, {}},
        {"refusing, then silent", {refusing_at, silent_at}, asio::error::timed_out},
        {"silent, then refusing", {silent_at, refusing_at}, asio::error::connection_refused},
        {"none", {}, asio::error::not_found},
    };
    for (const auto& c : cases) {
        tcp::socket socket(io);
        std::optional<std::error_code> got;
        const auto deadline = std::chrono::steady_clock::now() + 900ms;
        asio::co_spawn(
            io, [&]() -> asio::awaitable<void> { got = co_await hvx_core::async::connect_in_turn(socket, c.addresses, deadline); },
            asio::detached);
        io.restart();
        io.run_for(5s);
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(*got, c.want) << c.what << ": " << got->message();
        std::error_code ignored;
        if (c.want) {
            EXPECT_FALSE(socket.is_open()) << c.what;
        } else {
            EXPECT_EQ(socket.remote_endpoint(ignored), live.local_endpoint()) << c.what;
        }
        EXPECT_LE(std::chrono::steady_clock::now(), deadline + 200ms) << c.what << ": the limit holds for all of them";
    }
}

}  // namespace
