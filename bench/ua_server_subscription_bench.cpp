// 1,000 monitored Doubles that change every 10 ms, one subscription at 50 ms publishing,
// node-opcua's client receiving: notifications per second and the server's CPU, for our server
// and for node-opcua's server with the same load in the same run. Our server's values are pushed
// by a 10 ms timer on its own thread, node-opcua's by its own timer; each server's CPU share
// (1 is one core busy) counts that pushing too. Compare the two as a ratio. Then our client on both
// servers, at 100 ms, counting whether every change arrives.
#include "ua_bench_servers.hpp"

#include <hvx_test/support.hpp>

#include <ua/server/service_set.hpp>

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr int item_count = 1000;
constexpr int measured_seconds = 10;
using ua_bench::process_cpu_seconds;
using ua_bench::values_uri;

// node-opcua's client against `url`; reports notifications/s, and the server's CPU share from
// `cpu` (seconds used so far) around the run.
template <class Cpu>
void receive(benchmark::State& state, const std::string& url, Cpu cpu) {
    setenv("NODE_PATH", (ua_test::peers_dir() + "/node_modules").c_str(), 1);
    for (auto _ : state) {
        const double before = cpu();
        const auto started = std::chrono::steady_clock::now();
        ua_test::PeerProcess client({"node", ua_test::ua_peer_script("subscription_bench_client.js"), url,
                                     values_uri, std::to_string(measured_seconds)});
        const std::string line = client.wait_line("{", 120'000);
        client.wait();
        const double used = cpu() - before;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const auto count_at = line.find("\"notifications\":");
        const auto seconds_at = line.find("\"seconds\":");
        if (count_at == std::string::npos || seconds_at == std::string::npos) {
            state.SkipWithError(("node-opcua's client did not report: " + line).c_str());
            return;
        }
        const double notifications = std::stod(line.substr(count_at + 16));
        const double seconds = std::stod(line.substr(seconds_at + 10));
        state.SetIterationTime(seconds);
        state.counters["notifications_per_s"] = benchmark::Counter(notifications / seconds);
        // Over the whole client run (connect, create, warm-up, measure).
        state.counters["server_cpu_share"] = benchmark::Counter(used / wall);
        state.counters["server_cpu_us_per_notification"] = benchmark::Counter(used * 1e6 / std::max(1.0, notifications));
    }
}

void BM_NodeOpcuaClientOurServer1000Items(benchmark::State& state) {
    if (ua_test::peers_dir().empty()) {
        state.SkipWithError("node-opcua is not installed in tests/peers");
        return;
    }
    // The same publishing floor as node-opcua's, so both serve the 50 ms the client asks for.
    ua_bench::ValuesServer server(item_count, std::chrono::milliseconds(10), 50);
    receive(state, server.thread->loop.url(), [&] { return server.cpu_seconds(); });
}
BENCHMARK(BM_NodeOpcuaClientOurServer1000Items)->UseManualTime()->Iterations(1);

// A node-opcua server started from `script` with the port, a PKI folder and `arguments`, for one
// benchmark; `measure` gets its URL (path /bench) and its CPU seconds so far.
template <class Measure>
void on_node_server(benchmark::State& state, const std::string& script, std::vector<std::string> arguments,
                    Measure measure) {
    if (ua_test::peers_dir().empty()) {
        state.SkipWithError("node-opcua is not installed in tests/peers");
        return;
    }
    setenv("NODE_PATH", (ua_test::peers_dir() + "/node_modules").c_str(), 1);
    const std::uint16_t port = hvx_test::free_tcp_port();
    const std::string pki = std::filesystem::temp_directory_path() / ("halvex-sub-bench-" + std::to_string(port));
    arguments.insert(arguments.begin(), {"node", script, std::to_string(port), pki});
    ua_test::PeerProcess server(std::move(arguments));
    if (server.wait_line("ready", 90'000).empty()) {
        state.SkipWithError("the node-opcua server did not start");
        return;
    }
    measure("opc.tcp://127.0.0.1:" + std::to_string(port) + "/bench", [&] { return process_cpu_seconds(server.pid()); });
    std::filesystem::remove_all(pki);
}

void BM_NodeOpcuaClientNodeOpcuaServer1000Items(benchmark::State& state) {
    on_node_server(state, ua_test::peers_dir() + "/opcua_values_server.js", {std::to_string(item_count), "10"},
                   [&](const std::string& url, auto cpu) { receive(state, url, cpu); });
}
BENCHMARK(BM_NodeOpcuaClientNodeOpcuaServer1000Items)->UseManualTime()->Iterations(1);

// Our client, one subscription of 1,000 items publishing every 100 ms, on values that all change
// every 100 ms: every change must arrive (sampled at 50 ms, two values queued, so a change is not
// lost to timer jitter), with the server under a tenth of a core. Reported: the values received
// over the changes made in the window, the changes that never arrived (a value that skipped a
// number), and the server's CPU share over the window.
constexpr auto change_period = std::chrono::milliseconds(100);
constexpr ua_bench::SubscribeSpec every_change{100, 50, 2};

template <class Cpu>
void our_client_every_change(benchmark::State& state, const std::string& url, Cpu cpu) {
    const auto nodes = [](ua::client::Session& session) {
        const auto ns = session.encoding_context()->index_of(values_uri).value_or(0);
        std::vector<opc_core::NodeId> out;
        for (int i = 0; i < item_count; ++i) out.push_back(opc_core::NodeId{ns, "V." + std::to_string(i)});
        return out;
    };
    for (auto _ : state) {
        std::vector<double> used;
        const auto got = ua_bench::subscribe_and_count(url, nodes, every_change, std::chrono::seconds(measured_seconds),
                                                       [&] { used.push_back(cpu()); });
        if (!got.ok) {
            state.SkipWithError(got.error.c_str());
            return;
        }
        const double changes = item_count * got.wall_seconds * 1000.0 / double(change_period.count());
        state.SetIterationTime(got.wall_seconds);
        state.counters["values_per_s"] = benchmark::Counter(got.values / got.wall_seconds);
        state.counters["delivered_share"] = benchmark::Counter(got.values / changes);
        state.counters["missed_changes"] = benchmark::Counter(got.missed);
        state.counters["server_cpu_share"] = benchmark::Counter((used[1] - used[0]) / got.wall_seconds);
    }
}

void BM_OurClientOurServer1000ItemsEveryChange(benchmark::State& state) {
    ua_bench::ValuesServer server(item_count, change_period, 50);
    our_client_every_change(state, server.thread->loop.url(), [&] { return server.cpu_seconds(); });
}
BENCHMARK(BM_OurClientOurServer1000ItemsEveryChange)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_OurClientNodeOpcuaServer1000ItemsEveryChange(benchmark::State& state) {
    on_node_server(state, ua_test::peers_dir() + "/opcua_values_server.js",
                   {std::to_string(item_count), std::to_string(change_period.count())},
                   [&](const std::string& url, auto cpu) { our_client_every_change(state, url, cpu); });
}
BENCHMARK(BM_OurClientNodeOpcuaServer1000ItemsEveryChange)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
