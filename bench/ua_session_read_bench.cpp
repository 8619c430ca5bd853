// Reads of 100 Double values per second, one request in flight: our client's session against
// node-opcua's server, beside node-opcua's own client against the same server process in the same
// run. The ratio of the two items/s figures (each item one Read of 100 values) compares the
// clients on the same machine.
#include "peer_process.hpp"
#include "ua_bench_run.hpp"

#include <ua/client/session.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int node_client_reads = 2'000;

using ua_bench::run;

// One node-opcua session server for the whole run; empty URL when it cannot start.
const std::string& server_url() {
    static std::unique_ptr<ua_test::PeerProcess> server;
    static std::string url;
    if (server || ua_test::peers_dir().empty()) return url;
    std::uint16_t port = 0;
    {
        asio::io_context probe;
        asio::ip::tcp::acceptor free(probe, {asio::ip::make_address("127.0.0.1"), 0});
        port = free.local_endpoint().port();
    }
    const std::string pki = std::filesystem::temp_directory_path() / ("halvex-read-bench-" + std::to_string(port));
    server = std::make_unique<ua_test::PeerProcess>(std::vector<std::string>{
        "node", ua_test::peers_dir() + "/opcua_session_server.js", std::to_string(port), pki, "bench-password"});
    if (server->wait_line("ready", 90'000).empty()) return url;
    url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    return url;
}

void BM_OurClientNodeOpcuaServerRead100Doubles(benchmark::State& state) {
    const std::string& url = server_url();
    if (url.empty()) {
        state.SkipWithError("the node-opcua server did not start (is tests/peers installed?)");
        return;
    }
    asio::io_context io;
    ua::client::SessionOptions options;
    options.url = url;
    options.endpoint.security_policy_uri = std::string(ua::wire::none_policy_uri);
    options.endpoint.security_mode = ua::wire::MessageSecurityMode::None;
    options.endpoint.user_identity_tokens.push_back({"anonymous", ua::wire::UserTokenType::Anonymous, {}, {}, {}});
    options.retry_limit = 0;
    auto session = ua::client::Session::create(io.get_executor(), options);
    session->start();
    run(io, [&]() -> asio::awaitable<void> {
        while (auto notice = co_await session->next_notice())
            if (notice->kind != ua::client::NoticeKind::Connecting) break;
    });
    if (!session->connected()) {
        state.SkipWithError("the session did not connect");
        return;
    }
    const auto ns = session->encoding_context()->index_of("urn:halvex:peer:session").value_or(0);
    std::vector<ua::wire::ReadValueId> nodes;
    for (int i = 0; i < 100; ++i) nodes.push_back({opc_core::NodeId{ns, "Double." + std::to_string(i)}, 13, {}, {}});
    for (auto _ : state) {
        bool ok = false;
        run(io, [&]() -> asio::awaitable<void> {
            auto values = co_await session->read(nodes);
            ok = values && values->size() == 100 && values->back().value &&
                 *values->back().value->scalar() == opc_core::Variant{99.5};
        });
        if (!ok) {
            state.SkipWithError("Read failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    run(io, [&]() -> asio::awaitable<void> { co_await session->disconnect(); });
}
BENCHMARK(BM_OurClientNodeOpcuaServerRead100Doubles)->UseRealTime();

// node-opcua's client times its own reads; the benchmark reports that time.
void BM_NodeOpcuaClientNodeOpcuaServerRead100Doubles(benchmark::State& state) {
    const std::string& url = server_url();
    if (url.empty()) {
        state.SkipWithError("the node-opcua server did not start (is tests/peers installed?)");
        return;
    }
    for (auto _ : state) {
        ua_test::PeerProcess client({"node", ua_test::peers_dir() + "/opcua_read_client.js", url,
                                     std::to_string(node_client_reads)});
        const std::string line = client.wait_line("{", 120'000);
        client.wait();
        const auto at = line.find("\"seconds\":");
        if (at == std::string::npos) {
            state.SkipWithError("node-opcua's client did not report");
            return;
        }
        state.SetIterationTime(std::stod(line.substr(at + 10)));
    }
    state.SetItemsProcessed(state.iterations() * node_client_reads);
}
BENCHMARK(BM_NodeOpcuaClientNodeOpcuaServerRead100Doubles)->UseManualTime()->Iterations(1);

}  // namespace
