// Reads of 100 Double values per second, one request in flight, each item one Read of 100
// values: our client and node-opcua's client against node-opcua's server and against our server
// with the test plant, all in the same run. node-opcua's client against both servers compares the
// servers (the ratio of the two items/s figures); our server's CPU time per Read is reported
// beside it. Our client against node-opcua's server compares the clients.
#include "loopback.hpp"
#include "peer_process.hpp"
#include "test_plant.hpp"
#include "ua_bench_run.hpp"

#include <hvx_test/support.hpp>

#include <ua/client/session.hpp>
#include <ua/server/service_set.hpp>

#include <pthread.h>
#include <time.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int node_client_reads_per_run = 2'000;

using ua_bench::run;

// One node-opcua session server for the whole run; empty URL when it cannot start.
const std::string& server_url() {
    static std::unique_ptr<ua_test::PeerProcess> server;
    static std::string url;
    if (server || ua_test::peers_dir().empty()) return url;
    const std::uint16_t port = hvx_test::free_tcp_port();
    const std::string pki = std::filesystem::temp_directory_path() / ("halvex-read-bench-" + std::to_string(port));
    server = std::make_unique<ua_test::PeerProcess>(std::vector<std::string>{
        "node", ua_test::peers_dir() + "/opcua_session_server.js", std::to_string(port), pki, "bench-password"});
    if (server->wait_line("ready", 90'000).empty()) return url;
    url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    return url;
}

// Our server with the test plant on a thread of its own, for the whole run.
ua_test::ServerThread& our_server() {
    static std::unique_ptr<ua_test::ServerThread> server;
    if (!server) {
        auto config = ua_test::Loopback::make_config();
        config.services = std::make_shared<ua::server::ServiceSet>(
            ua::server::ServiceConfig{}, config.application_uri,
            std::vector<std::shared_ptr<ua::server::NodeManager>>{std::make_shared<ua_test::TestPlant>()});
        server = std::make_unique<ua_test::ServerThread>(std::move(config));
    }
    return *server;
}

// The CPU time the server's thread has used, in seconds.
double server_cpu_seconds() {
    clockid_t clock{};
    if (pthread_getcpuclockid(our_server().thread.native_handle(), &clock) != 0) return 0;
    timespec used{};
    clock_gettime(clock, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

void our_client_reads(benchmark::State& state, const std::string& url) {
    asio::io_context io;
    auto session = ua_bench::open_none_session(io, url);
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

void BM_OurClientNodeOpcuaServerRead100Doubles(benchmark::State& state) {
    const std::string& url = server_url();
    if (url.empty()) {
        state.SkipWithError("the node-opcua server did not start (is tests/peers installed?)");
        return;
    }
    our_client_reads(state, url);
}
BENCHMARK(BM_OurClientNodeOpcuaServerRead100Doubles)->UseRealTime();

void BM_OurClientOurServerRead100Doubles(benchmark::State& state) {
    const double cpu_before = server_cpu_seconds();
    our_client_reads(state, our_server().loop.url());
    state.counters["server_cpu_us_per_read"] = benchmark::Counter(
        (server_cpu_seconds() - cpu_before) * 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
}
BENCHMARK(BM_OurClientOurServerRead100Doubles)->UseRealTime();

// node-opcua's client times its own reads; the benchmark reports that time.
void node_client_reads(benchmark::State& state, const std::string& url) {
    for (auto _ : state) {
        ua_test::PeerProcess client({"node", ua_test::peers_dir() + "/opcua_read_client.js", url,
                                     std::to_string(node_client_reads_per_run)});
        const std::string line = client.wait_line("{", 120'000);
        client.wait();
        const auto at = line.find("\"seconds\":");
        if (at == std::string::npos) {
            state.SkipWithError("node-opcua's client did not report");
            return;
        }
        state.SetIterationTime(std::stod(line.substr(at + 10)));
    }
    state.SetItemsProcessed(state.iterations() * node_client_reads_per_run);
}

void BM_NodeOpcuaClientNodeOpcuaServerRead100Doubles(benchmark::State& state) {
    const std::string& url = server_url();
    if (url.empty()) {
        state.SkipWithError("the node-opcua server did not start (is tests/peers installed?)");
        return;
    }
    node_client_reads(state, url);
}
BENCHMARK(BM_NodeOpcuaClientNodeOpcuaServerRead100Doubles)->UseManualTime()->Iterations(1);

// The CPU share is our server's thread time over the reads' wall time (1 is one core busy).
void BM_NodeOpcuaClientOurServerRead100Doubles(benchmark::State& state) {
    if (ua_test::peers_dir().empty()) {
        state.SkipWithError("node-opcua is not installed in tests/peers");
        return;
    }
    const double cpu_before = server_cpu_seconds();
    node_client_reads(state, our_server().loop.url());
    const double cpu = server_cpu_seconds() - cpu_before;
    state.counters["server_cpu_us_per_read"] = benchmark::Counter(cpu * 1e6 / node_client_reads_per_run);
}
BENCHMARK(BM_NodeOpcuaClientOurServerRead100Doubles)->UseManualTime()->Iterations(1);

}  // namespace
