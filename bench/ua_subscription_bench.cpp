// One subscription with 1,000 monitored items sampled every 50 ms (publishing every 50 ms) on
// node-opcua's server, whose 1,000 Doubles all change every 50 ms: value notifications received
// per second and the client's CPU share (CPU seconds over wall seconds; 1 is one core busy), for
// our client and for node-opcua's own client against the same server in the same run. Each
// counts over a 10 s window that starts with the first notification.
#include "peer_process.hpp"
#include "ua_bench_servers.hpp"

#include <hvx_test/support.hpp>

#include <ua/client/event_filter.hpp>
#include <ua/client/session.hpp>
#include <ua/client/subscription.hpp>

#include <time.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int item_count = 1'000;
constexpr int window_seconds = 10;

using ua_bench::run;

const std::string& scripts_dir() {
    static const std::string dir = HVX_UA_PEER_SCRIPTS;
    return dir;
}

// One node-opcua subscription server for the whole run; empty URL when it cannot start.
const std::string& server_url() {
    static std::unique_ptr<ua_test::PeerProcess> server;
    static std::string url;
    if (server || ua_test::peers_dir().empty()) return url;
    setenv("NODE_PATH", (ua_test::peers_dir() + "/node_modules").c_str(), 1);
    const std::uint16_t port = hvx_test::free_tcp_port();
    const std::string pki = std::filesystem::temp_directory_path() / ("halvex-sub-bench-" + std::to_string(port));
    server = std::make_unique<ua_test::PeerProcess>(std::vector<std::string>{
        "node", scripts_dir() + "/subscription_server.js", std::to_string(port), pki, std::to_string(item_count)});
    if (server->wait_line("ready", 90'000).empty()) return url;
    url = "opc.tcp://127.0.0.1:" + std::to_string(port) + "/peer";
    return url;
}

void report(benchmark::State& state, double notifications, double wall, double cpu) {
    state.SetIterationTime(wall);
    state.counters["notifications_per_s"] = benchmark::Counter(notifications / wall);
    state.counters["client_cpu_share"] = benchmark::Counter(cpu / wall);
    state.counters["cpu_us_per_notification"] = benchmark::Counter(notifications > 0 ? cpu * 1e6 / notifications : 0);
}

void BM_OurClientSubscription1000Items(benchmark::State& state) {
    const std::string& url = server_url();
    if (url.empty()) {
        state.SkipWithError("the node-opcua server did not start (is tests/peers installed?)");
        return;
    }
    const auto nodes = [](ua::client::Session&) {
        std::vector<opc_core::NodeId> out;
        for (int i = 0; i < item_count; ++i) out.push_back(opc_core::NodeId{1, "Fast." + std::to_string(i)});
        return out;
    };
    for (auto _ : state) {
        const auto got = ua_bench::subscribe_and_count(url, nodes, {50, 50, 1}, std::chrono::seconds(window_seconds), [] {});
        if (!got.ok) {
            state.SkipWithError(got.error.c_str());
            return;
        }
        report(state, got.values, got.wall_seconds, got.client_cpu_seconds);
    }
}
BENCHMARK(BM_OurClientSubscription1000Items)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

double json_number(const std::string& line, const std::string& key) {
    const auto at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::stod(line.substr(at + key.size() + 3));
}

void BM_NodeOpcuaClientSubscription1000Items(benchmark::State& state) {
    const std::string& url = server_url();
    if (url.empty()) {
        state.SkipWithError("the node-opcua server did not start (is tests/peers installed?)");
        return;
    }
    for (auto _ : state) {
        ua_test::PeerProcess client({"node", scripts_dir() + "/subscription_client.js", url, std::to_string(item_count),
                                     std::to_string(window_seconds)});
        const std::string line = client.wait_line("{", 120'000);
        client.wait();
        const double notifications = json_number(line, "notifications");
        if (notifications < 0) {
            state.SkipWithError("node-opcua's client did not report");
            return;
        }
        report(state, notifications, json_number(line, "seconds"), json_number(line, "cpu"));
    }
}
BENCHMARK(BM_NodeOpcuaClientSubscription1000Items)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
