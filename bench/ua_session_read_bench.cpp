// Reads of 100 Double values per second, one request in flight, each item one Read of 100
// values: our client and node-opcua's client against node-opcua's server and against our server
// with the test plant, and our client against the program's bench server (its "opc-sim"
// thread, as the program starts it; also on its private port, past the fault front-end), all in
// the same run; and our client's codec share of a Read alone. node-opcua's client against both servers compares the
// servers (the ratio of the two items/s figures); our server's CPU time per Read is reported
// beside it. Our client against node-opcua's server compares the clients.
#include "loopback.hpp"
#include "peer_process.hpp"
#include "test_plant.hpp"
#include "ua_bench_handler.hpp"
#include "ua_bench_servers.hpp"

#include <hvx_test/support.hpp>

#include <opc_engine/sim/bench_thread.hpp>
#include <opc_engine/sim/control.hpp>
#include <fmt/format.h>
#include <opc_engine/sim/model.hpp>
#include <opc_engine/sim/plant_nodes.hpp>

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
const auto& server_url = ua_bench::node_session_server_url;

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
double server_cpu_seconds() { return ua_bench::thread_cpu_seconds(our_server().thread); }

// The nodes one Read asks for, from the session's namespace table; and whether a value is right.
struct ReadPlan {
    std::vector<ua::wire::ReadValueId> (*nodes)(ua::client::Session& session);
    bool (*expected)(const opc_core::DataValue& last);
    const char* anonymous_policy = "anonymous";  // the server's anonymous token policy id
};

std::vector<ua::wire::ReadValueId> peer_doubles(ua::client::Session& session) {
    const auto ns = session.encoding_context()->index_of("urn:halvex:peer:session").value_or(0);
    std::vector<ua::wire::ReadValueId> nodes;
    for (int i = 0; i < 100; ++i) nodes.push_back({opc_core::NodeId{ns, "Double." + std::to_string(i)}, 13, {}, {}});
    return nodes;
}
bool peer_last_double(const opc_core::DataValue& last) {
    return last.value && *last.value->scalar() == opc_core::Variant{99.5};
}
constexpr ReadPlan peer_plan{peer_doubles, peer_last_double};

// With `server_cpu`, the server's CPU time per Read is counted from when the session is open, so
// that a server started for the session (the bench server starts on its first client and makes
// its certificate then) does not count its start.
void our_client_reads(benchmark::State& state, const std::string& url, const ReadPlan& plan = peer_plan,
                      double (*server_cpu)() = nullptr) {
    asio::io_context io;
    auto session = ua_bench::open_none_session(io, url, plan.anonymous_policy);
    if (!session->connected()) {
        state.SkipWithError("the session did not connect");
        return;
    }
    const std::vector<ua::wire::ReadValueId> nodes = plan.nodes(*session);
    const double cpu_before = server_cpu ? server_cpu() : 0;
    for (auto _ : state) {
        bool ok = false;
        run(io, [&]() -> asio::awaitable<void> {
            auto values = co_await session->read(nodes);
            ok = values && values->size() == 100 && plan.expected(values->back());
        });
        if (!ok) {
            state.SkipWithError("Read failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (server_cpu)
        state.counters["server_cpu_us_per_read"] = benchmark::Counter(
            (server_cpu() - cpu_before) * 1e6 /
            static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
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
    our_client_reads(state, our_server().loop.url(), peer_plan, server_cpu_seconds);
}
BENCHMARK(BM_OurClientOurServerRead100Doubles)->UseRealTime();

// Our server's connection handler alone, on this thread: the bytes of one Read in, the bytes of
// its answer out, without sockets or the event loop.
void BM_OurServerHandlerRead100Doubles(benchmark::State& state) {
    auto config = ua_test::Loopback::make_config();
    auto plant = std::make_shared<ua_test::TestPlant>();
    config.services = std::make_shared<ua::server::ServiceSet>(
        ua::server::ServiceConfig{}, config.application_uri, std::vector<std::shared_ptr<ua::server::NodeManager>>{plant});
    std::vector<ua::wire::ReadValueId> nodes;
    for (int i = 0; i < 100; ++i) nodes.push_back({plant->node("Double." + std::to_string(i)), 13, {}, {}});
    ua_bench::HandlerSession session(std::move(config), std::move(nodes));
    const auto first = session.ready() ? session.read_answer() : std::nullopt;
    const auto* read = first ? std::get_if<ua::wire::ReadResponse>(&*first) : nullptr;
    if (!read || read->results.size() != 100 || !peer_last_double(read->results.back())) {
        state.SkipWithError("the handler did not answer a Read");
        return;
    }
    for (auto _ : state) {
        if (session.read_once() == 0) {
            state.SkipWithError("the Read was not answered");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OurServerHandlerRead100Doubles);

// Our client's share of one Read without sockets: the request of 100 string NodeIds encoded, and
// the answer of 100 Doubles with their status and both timestamps decoded.
void BM_OurClientCodecRead100Doubles(benchmark::State& state) {
    ua::wire::ReadRequest request;
    ua::wire::ReadResponse response;
    for (int i = 0; i < 100; ++i) {
        request.nodes_to_read.push_back({opc_core::NodeId{2, "Double." + std::to_string(i)}, 13, {}, {}});
        opc_core::DataValue value;
        value.value.emplace(opc_core::Variant(i + 0.5));
        value.status = 0;
        value.source_timestamp = 133'485'408'000'000'000 + i;
        value.server_timestamp = 133'485'408'000'000'000 + i;
        response.results.push_back(value);
    }
    const auto answer = ua::wire::encode_message(response);
    for (auto _ : state) {
        auto bytes = ua::wire::encode_message(request);
        auto decoded = ua::wire::decode_message(answer);
        if (!decoded || !std::holds_alternative<ua::wire::ReadResponse>(*decoded)) {
            state.SkipWithError("the answer did not decode");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OurClientCodecRead100Doubles);

// The program's bench server on its "opc-sim" thread for the whole run; an empty URL when it did
// not start.
struct BenchServer {
    std::string url;
    std::shared_ptr<opc_engine::sim::SimControl> control;
};
const BenchServer& bench_server() {
    static std::unique_ptr<opc_engine::sim::BenchThread> bench;
    static BenchServer server;
    if (bench) return server;
    auto [send, status] = hvx_core::channel<opc_engine::sim::BenchStatus>();
    bench = std::make_unique<opc_engine::sim::BenchThread>(opc_engine::sim::bench_config(0), send, [] {});
    auto got = status.recv_for(std::chrono::seconds(30));
    if (got && std::holds_alternative<opc_engine::sim::BenchUp>(*got.value)) {
        const auto& up = std::get<opc_engine::sim::BenchUp>(*got.value);
        server = {up.url, up.control};
    }
    return server;
}

// The bench's plant has fewer than 100 Doubles: its good ones, each asked for again until 100.
std::vector<ua::wire::ReadValueId> bench_doubles(ua::client::Session& session) {
    const auto ns = session.encoding_context()->index_of(opc_engine::sim::nodes::plant_namespace_uri).value_or(0);
    std::vector<opc_core::NodeId> doubles;
    for (const auto& signal : opc_engine::sim::build_signals(ns))
        if (signal.value_type == opc_engine::sim::SignalType::Double && signal.status == 0) doubles.push_back(signal.node_id);
    std::vector<ua::wire::ReadValueId> nodes;
    for (std::size_t i = 0; i < 100 && !doubles.empty(); ++i) nodes.push_back({doubles[i % doubles.size()], 13, {}, {}});
    return nodes;
}
bool a_double(const opc_core::DataValue& last) {
    return last.value && last.value->scalar() && std::holds_alternative<double>(*last.value->scalar());
}

constexpr ReadPlan bench_plan{bench_doubles, a_double, "ANONYMOUS"};
double sim_cpu_seconds() { return ua_bench::named_threads_cpu_seconds("opc-sim"); }

void BM_OurClientBenchServerRead100Doubles(benchmark::State& state) {
    const std::string& url = bench_server().url;
    if (url.empty()) {
        state.SkipWithError("the bench server did not start");
        return;
    }
    our_client_reads(state, url, bench_plan, sim_cpu_seconds);
}
BENCHMARK(BM_OurClientBenchServerRead100Doubles)->UseRealTime();

// The same server dialled on its private port, past the fault front-end, which hands its clients
// to the running server: what the hand-over still costs is the difference to the case above.
void BM_OurClientBenchServerPrivatePortRead100Doubles(benchmark::State& state) {
    const auto& bench = bench_server();
    if (bench.url.empty()) {
        state.SkipWithError("the bench server did not start");
        return;
    }
    // The server starts with its first client: one session through the front-end brings it up.
    asio::io_context io;
    auto first = ua_bench::open_none_session(io, bench.url, bench_plan.anonymous_policy);
    const auto address = bench.control->server_link->server_state.subscribe().borrow();
    if (first->connected()) run(io, [&]() -> asio::awaitable<void> { co_await first->disconnect(); });
    if (!address) {
        state.SkipWithError("the bench server has no private address");
        return;
    }
    const std::string url = fmt::format("opc.tcp://{}:{}/halvex", address->address().to_string(), address->port());
    our_client_reads(state, url, bench_plan, sim_cpu_seconds);
}
BENCHMARK(BM_OurClientBenchServerPrivatePortRead100Doubles)->UseRealTime();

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
