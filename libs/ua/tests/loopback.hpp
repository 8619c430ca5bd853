// Our client against our server on a loopback port: the io_context, a listener on port 0, the
// server running on it, and a runner for one test coroutine.
#pragma once

#include <ua/client/channel.hpp>
#include <ua/server/server.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/use_awaitable.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <string>
#include <thread>

namespace ua_test {

struct Loopback {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
    ua::server::Server server;

    explicit Loopback(ua::server::ServerConfig config = make_config()) : server(std::move(config)) {
        asio::co_spawn(io, server.run(acceptor), asio::detached);
    }

    static ua::server::ServerConfig make_config() {
        ua::server::ServerConfig config;
        config.host = "127.0.0.1";
        config.path = "/halvex";
        return config;
    }

    std::uint16_t port() const { return acceptor.local_endpoint().port(); }
    std::string url() const { return "opc.tcp://127.0.0.1:" + std::to_string(port()) + "/halvex"; }

    // Runs `body` to its end (at most 20 s), then stops the server.
    template <class F>
    void run(F body) {
        bool finished = false;
        std::exception_ptr failure;
        asio::co_spawn(
            io,
            [&]() -> asio::awaitable<void> {
                co_await body();
                finished = true;
                server.stop();
            },
            [&](std::exception_ptr e) {
                failure = e;
                server.stop();
            });
        io.run_for(std::chrono::seconds(20));
        if (failure) std::rethrow_exception(failure);
        EXPECT_TRUE(finished) << "the test coroutine did not finish";
    }
};

// Our server on a thread of its own while a peer process talks to it.
struct ServerThread {
    // Listening already, but its thread not yet running anything.
    struct Deferred {};

    Loopback loop;
    std::thread thread;
    explicit ServerThread(ua::server::ServerConfig config) : loop(std::move(config)) { start(); }
    ServerThread(ua::server::ServerConfig config, Deferred) : loop(std::move(config)) {}
    ~ServerThread() { stop(); }

    // Stops the server and waits for its thread: what the server did is then safe to read.
    void stop() {
        if (!thread.joinable()) return;
        asio::post(loop.io, [this] { loop.server.stop(); });
        thread.join();
    }

    void start() {
        thread = std::thread([this] { loop.io.run(); });
    }
};

}  // namespace ua_test
