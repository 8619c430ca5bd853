/*
 * Accepts connections and gives each a task that connects to the target and then runs two copy
 * loops, one per direction. Both loops share one RelayPair, which lives until the later of them
 * returns. An end of stream is passed on as a shutdown of sending and leaves the other loop
 * running, while an error closes both sockets and so ends both loops.
 */
#include <opc_engine/sim/loopback_forwarder.hpp>

#include <opc_engine/sim/log_target.hpp>
#include <opc_engine/sim/timing.hpp>

#include <hvx_core/async_wait.hpp>
#include <hvx_core/log.hpp>
#include <hvx_core/spawn.hpp>

#include <asio/co_spawn.hpp>
#include <asio/read.hpp>
#include <asio/this_coro.hpp>
#include <asio/write.hpp>

#include <array>
#include <chrono>

namespace opc_engine::sim {

namespace {

constexpr std::size_t copy_buffer_bytes = 8 * 1024;
using hvx_core::async::nothrow;

struct RelayPair {
    asio::ip::tcp::socket client;
    asio::ip::tcp::socket server;
    void close() {
        std::error_code ignored;
        client.close(ignored);
        server.close(ignored);
    }
};

// One direction: `from` into `to` until the end of `from`'s stream, then `to` stops sending.
asio::awaitable<void> copy_one_way(std::shared_ptr<RelayPair> pair, asio::ip::tcp::socket& from, asio::ip::tcp::socket& to) {
    std::array<std::uint8_t, copy_buffer_bytes> buffer;
    for (;;) {
        auto [read_error, read] = co_await from.async_read_some(asio::buffer(buffer), nothrow);
        if (read > 0) {
            auto [write_error, written] = co_await asio::async_write(to, asio::buffer(buffer.data(), read), nothrow);
            if (write_error) break;
        }
        if (read_error == asio::error::eof) {
            std::error_code ignored;
            to.shutdown(asio::socket_base::shutdown_send, ignored);
            co_return;
        }
        if (read_error) break;
    }
    // Closing both sockets cancels the read or write the other direction is waiting on, so that
    // loop ends too.
    pair->close();
}

}  // namespace

asio::awaitable<void> relay_connection(asio::ip::tcp::socket client, asio::ip::tcp::endpoint target) {
    auto executor = co_await asio::this_coro::executor;
    auto pair = std::make_shared<RelayPair>(RelayPair{std::move(client), asio::ip::tcp::socket(executor)});
    auto [connect_error] = co_await pair->server.async_connect(target, nothrow);
    if (connect_error) {
        pair->close();
        co_return;
    }
    // Requests and answers are small and go back and forth: neither leg waits to fill a segment.
    std::error_code ignored;
    pair->client.set_option(asio::ip::tcp::no_delay(true), ignored);
    pair->server.set_option(asio::ip::tcp::no_delay(true), ignored);
    // The reply direction runs as a task of its own while this coroutine copies the requests. It
    // takes the sockets by reference, so its share of the pair is what keeps them alive once this
    // coroutine has returned.
    asio::co_spawn(executor, copy_one_way(pair, pair->server, pair->client), hvx_core::logged(log_target, "loopback relay reply"));
    co_await copy_one_way(pair, pair->client, pair->server);
}

asio::awaitable<void> loopback_forwarder(std::shared_ptr<asio::ip::tcp::acceptor> listener, asio::ip::tcp::endpoint target) {
    auto executor = co_await asio::this_coro::executor;
    while (listener->is_open()) {
        auto [error, client] = co_await listener->async_accept(nothrow);
        // Closing the listener completes the pending accept with an error, so this test comes
        // before the error branch, which would log and wait for nothing.
        if (!listener->is_open()) break;
        // Without the pause, a lasting failure such as a lack of file descriptors would make this
        // a busy loop.
        if (error) {
            HVX_DEBUG(log_target, "simulator: loopback forwarder accept failed", {"error", error.message()});
            (void)co_await hvx_core::async::sleep_for(accept_retry);
            continue;
        }
        asio::co_spawn(executor, relay_connection(std::move(client), target), hvx_core::logged(log_target, "loopback relay"));
    }
}

}  // namespace opc_engine::sim
