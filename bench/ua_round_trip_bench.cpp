// Round trips per second of a small request (GetEndpoints) over a None secure channel: our client
// against our server, and against node-opcua's server when tests/peers is installed. The ratio
// of the two items/s figures compares the stacks on the same machine.
#include "peer_process.hpp"

#include <ua/client/channel.hpp>
#include <ua/server/server.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/use_awaitable.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Runs `body` on `io` to its end.
template <class F>
void run(asio::io_context& io, F body) {
    bool done = false;
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        co_await body();
        done = true;
    }, asio::detached);
    while (!done && io.run_one() > 0) {
    }
}

void round_trips(benchmark::State& state, const std::string& url, asio::io_context& io) {
    std::shared_ptr<ua::client::Channel> channel;
    std::string failure;
    run(io, [&]() -> asio::awaitable<void> {
        auto opened = co_await ua::client::Channel::open(io.get_executor(), url, {});
        if (opened) channel = *opened;
        else failure = opened.error().text;
    });
    if (!channel) {
        state.SkipWithError(failure.c_str());
        return;
    }
    // Not FindServers: node-opcua answers it only after a deliberate 100 ms pause (the short delay
    // OPC 10000-4 §5.4.2 suggests against floods of unsecured discovery requests), so against
    // node-opcua it would time that timer and not the stacks.
    for (auto _ : state) {
        bool ok = false;
        run(io, [&]() -> asio::awaitable<void> { ok = (co_await channel->get_endpoints(url)).has_value(); });
        if (!ok) {
            state.SkipWithError("GetEndpoints failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    run(io, [&]() -> asio::awaitable<void> { co_await channel->close(); });
}

void BM_OurClientOurServer(benchmark::State& state) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    ua::server::ServerConfig config;
    config.host = "127.0.0.1";
    ua::server::Server server(config);
    asio::co_spawn(io, server.run(acceptor), asio::detached);
    round_trips(state, "opc.tcp://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()), io);
    server.stop();
    io.run_for(std::chrono::milliseconds(100));
}
BENCHMARK(BM_OurClientOurServer)->UseRealTime();

void BM_OurClientNodeOpcuaServer(benchmark::State& state) {
    const std::string dir = ua_test::peers_dir();
    if (dir.empty()) {
        state.SkipWithError("node-opcua is not installed in tests/peers");
        return;
    }
    std::uint16_t port = 0;
    {
        asio::io_context probe;
        asio::ip::tcp::acceptor free(probe, {asio::ip::make_address("127.0.0.1"), 0});
        port = free.local_endpoint().port();
    }
    ua_test::PeerProcess peer({"node", dir + "/opcua_server.js", std::to_string(port)});
    if (peer.wait_line("ready", 60'000).empty()) {
        state.SkipWithError("the node-opcua server did not start");
        return;
    }
    asio::io_context io;
    round_trips(state, "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer", io);
}
BENCHMARK(BM_OurClientNodeOpcuaServer)->UseRealTime();

}  // namespace
