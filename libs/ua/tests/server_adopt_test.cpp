// A connection accepted elsewhere and handed to a running server: served like one of its own,
// its every byte through the filter the hand-over names, and ended by the server's stop; a server
// that does not run closes it at once.
#include "loopback.hpp"

#include <ua/client/channel.hpp>
#include <ua/wire/frame.hpp>

#include <asio/read.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ua;
using ua_test::Loopback;

// A listener in front of the server that hands its first client over with `filter`.
struct HandOver {
    asio::ip::tcp::acceptor front;
    bool ended = false;

    HandOver(Loopback& loop, server::OutputFilter filter) : front(loop.io, {asio::ip::make_address("127.0.0.1"), 0}) {
        asio::co_spawn(
            loop.io,
            [this, &loop, filter]() -> asio::awaitable<void> {
                auto client = co_await front.async_accept(asio::use_awaitable);
                co_await loop.server.adopt(std::move(client), filter);
                ended = true;
            },
            asio::detached);
    }
    std::string url() const { return "opc.tcp://127.0.0.1:" + std::to_string(front.local_endpoint().port()) + "/halvex"; }
};

TEST(ServerAdopt, AHandedOverClientIsServedThroughItsFilterUntilTheServerStops) {
    Loopback loop;
    std::string sent;
    HandOver hand(loop, [&](std::span<const std::uint8_t> bytes) {
        sent.append(bytes.begin(), bytes.end());
        return bytes;
    });
    loop.run([&]() -> asio::awaitable<void> {
        const client::ChannelOptions options;
        auto channel = co_await client::Channel::open(loop.io.get_executor(), hand.url(), options);
        EXPECT_TRUE(channel) << channel.error().text;
        if (!channel) co_return;
        auto endpoints = co_await (*channel)->get_endpoints(hand.url());
        EXPECT_TRUE(endpoints) << endpoints.error().text;
        EXPECT_FALSE(hand.ended);
        loop.server.stop();
        auto after = co_await (*channel)->get_endpoints(hand.url());
        EXPECT_FALSE(after) << "the stop ended the handed-over connection";
    });
    EXPECT_TRUE(hand.ended);
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent.substr(0, 4), "ACKF");
    EXPECT_NE(sent.find("OPNF"), std::string::npos);
    EXPECT_NE(sent.find("MSGF"), std::string::npos);
}

TEST(ServerAdopt, WhatTheFilterGivesIsWhatTheClientGets) {
    Loopback loop;
    // In place of the server's answers, an error message of the filter's own.
    const wire::Bytes refusal = wire::encode_error({status::Bad_TcpServerTooBusy, "from the filter"});
    HandOver hand(loop, [&](std::span<const std::uint8_t>) { return std::span<const std::uint8_t>(refusal); });
    loop.run([&]() -> asio::awaitable<void> {
        const client::ChannelOptions options;
        auto channel = co_await client::Channel::open(loop.io.get_executor(), hand.url(), options);
        EXPECT_FALSE(channel);
        if (!channel) {
            EXPECT_EQ(channel.error().status, status::Bad_TcpServerTooBusy) << channel.error().text;
        }
    });
}

TEST(ServerAdopt, AServerThatDoesNotRunClosesAHandedOverClient) {
    asio::io_context io;
    server::Server idle(Loopback::make_config());
    asio::ip::tcp::acceptor front(io, {asio::ip::make_address("127.0.0.1"), 0});
    asio::ip::tcp::socket client(io);
    client.connect(front.local_endpoint());
    bool ended = false;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            co_await idle.adopt(co_await front.async_accept(asio::use_awaitable), {});
            ended = true;
        },
        asio::detached);
    io.run_for(std::chrono::seconds(2));
    EXPECT_TRUE(ended);
    std::string got;
    std::error_code ec;
    asio::read(client, asio::dynamic_buffer(got), ec);
    EXPECT_EQ(ec, asio::error::eof);
    EXPECT_EQ(got, "");
}

}  // namespace
