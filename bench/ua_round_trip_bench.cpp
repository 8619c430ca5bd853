// Round trips per second of a small request (GetEndpoints) over a None secure channel: our client
// against our server, and against node-opcua's server when tests/peers is installed. The ratio
// of the two items/s figures compares the stacks on the same machine. The same round trip over
// Basic256Sha256 SignAndEncrypt against None shows what signing and encrypting every chunk costs.
#include "identity.hpp"
#include "peer_process.hpp"
#include "ua_bench_run.hpp"

#include <hvx_test/support.hpp>

#include <ua/pki/trust.hpp>
#include <ua/sec/policy.hpp>

#include <ua/client/channel.hpp>
#include <ua/server/server.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/use_awaitable.hpp>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using ua_bench::run;

void round_trips(benchmark::State& state, const std::string& url, asio::io_context& io,
                 const ua::client::ChannelOptions& options = {}) {
    std::shared_ptr<ua::client::Channel> channel;
    std::string failure;
    run(io, [&]() -> asio::awaitable<void> {
        auto opened = co_await ua::client::Channel::open(io.get_executor(), url, options);
        if (opened) channel = *opened;
        else failure = opened.error().text;
    });
    if (!channel) {
        state.SkipWithError(failure.c_str());
        return;
    }
    // Not FindServers: node-opcua's server answers it only after a deliberate 100 ms timer (the
    // short delay OPC 10000-4 §5.4.2 suggests against floods of unsecured discovery requests), so
    // against node-opcua it would time that timer and not the stacks. node-opcua's own client
    // waits the same 100 ms there, while its GetEndpoints round trips take a few ms.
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

// Our client and server over Basic256Sha256 SignAndEncrypt (RSA 2048); compare with
// BM_OurClientOurServer above.
void BM_OurClientOurServerBasic256Sha256SignAndEncrypt(benchmark::State& state) {
    const auto server_identity = ua_test::identity("urn:bench:server");
    const auto client_identity = ua_test::identity("urn:bench:client");
    if (!server_identity || !client_identity) {
        state.SkipWithError("the certificates could not be made");
        return;
    }
    using ua::wire::MessageSecurityMode;
    const auto pki = std::filesystem::temp_directory_path() / ("halvex-bench-pki-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pki / "trusted");
    const auto& der = server_identity->certificate.der();
    std::ofstream(pki / "trusted" / ua::pki::certificate_file_name(server_identity->certificate), std::ios::binary)
        .write(reinterpret_cast<const char*>(der.data()), static_cast<std::streamsize>(der.size()));

    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    ua::server::ServerConfig config;
    config.host = "127.0.0.1";
    config.security = {{ua::sec::PolicyId::Basic256Sha256, MessageSecurityMode::SignAndEncrypt}};
    config.identity = server_identity;
    ua::server::Server server(config);
    asio::co_spawn(io, server.run(acceptor), asio::detached);
    ua::client::ChannelOptions options;
    options.security_policy_uri = std::string(ua::sec::policy(ua::sec::PolicyId::Basic256Sha256).uri);
    options.security_mode = MessageSecurityMode::SignAndEncrypt;
    options.identity = client_identity;
    options.server_certificate = der;
    options.pki_dir = pki;
    round_trips(state, "opc.tcp://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()), io, options);
    server.stop();
    io.run_for(std::chrono::milliseconds(100));
    std::filesystem::remove_all(pki);
}
BENCHMARK(BM_OurClientOurServerBasic256Sha256SignAndEncrypt)->UseRealTime();

void BM_OurClientNodeOpcuaServer(benchmark::State& state) {
    const std::string dir = ua_test::peers_dir();
    if (dir.empty()) {
        state.SkipWithError("node-opcua is not installed in tests/peers");
        return;
    }
    const std::uint16_t port = hvx_test::free_tcp_port();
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
