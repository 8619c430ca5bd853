// 1,000 monitored Doubles that change every 10 ms, one subscription at 50 ms publishing,
// node-opcua's client receiving: notifications per second and the server's CPU, for our server
// and for node-opcua's server with the same load in the same run. Our server's values are pushed
// by a 10 ms timer on its own thread, node-opcua's by its own timer; each server's CPU share
// (1 is one core busy) counts that pushing too. Compare the two as a ratio.
#include "loopback.hpp"
#include "peer_process.hpp"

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
const char* const values_uri = "urn:halvex:bench:values";

// The 1,000 variables, in a namespace of their own.
class BenchValues : public ua::server::NodeManager {
public:
    std::string_view name() const override { return "bench-values"; }
    bool owns_node(const opc_core::NodeId&) const override { return false; }
    void init(ua::server::AddressSpace& space) override {
        ns = space.register_namespace(values_uri);
        for (int i = 0; i < item_count; ++i) {
            ua::server::Node node;
            node.id = opc_core::NodeId{ns, "V." + std::to_string(i)};
            node.node_class = ua::wire::NodeClass::Variable;
            node.browse_name = {ns, "V" + std::to_string(i)};
            node.data_type = ua::server::ns0(11);
            node.value.value = opc_core::Value(opc_core::Variant(0.0));
            space.insert(std::move(node));
        }
    }
    std::uint16_t ns = 0;
};

struct OurServer {
    std::shared_ptr<BenchValues> values = std::make_shared<BenchValues>();
    std::shared_ptr<ua::server::ServiceSet> services;
    std::unique_ptr<ua_test::ServerThread> thread;
    std::unique_ptr<asio::steady_timer> timer;
    double n = 0;

    OurServer() {
        auto config = ua_test::Loopback::make_config();
        ua::server::ServiceConfig service_config;
        // The same floor as node-opcua's, so both serve the 50 ms the client asks for.
        service_config.subscriptions.min_publishing_ms = 50;
        services = std::make_shared<ua::server::ServiceSet>(
            service_config, config.application_uri, std::vector<std::shared_ptr<ua::server::NodeManager>>{values});
        config.services = services;
        thread = std::make_unique<ua_test::ServerThread>(std::move(config));
        asio::post(thread->loop.io, [this] {
            timer = std::make_unique<asio::steady_timer>(thread->loop.io);
            push();
        });
    }
    void push() {
        timer->expires_after(std::chrono::milliseconds(10));
        timer->async_wait([this](std::error_code ec) {
            if (ec) return;
            ++n;
            std::vector<std::pair<opc_core::NodeId, opc_core::DataValue>> batch;
            batch.reserve(item_count);
            for (int i = 0; i < item_count; ++i)
                batch.push_back({opc_core::NodeId{values->ns, "V." + std::to_string(i)},
                                 {opc_core::Value(opc_core::Variant(n)), {}, {}, {}, {}, {}}});
            services->push_values(batch);
            push();
        });
    }
    double cpu_seconds() const {
        clockid_t clock{};
        if (pthread_getcpuclockid(const_cast<std::thread&>(thread->thread).native_handle(), &clock) != 0) return 0;
        timespec used{};
        clock_gettime(clock, &used);
        return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
    }
};

// The CPU time a process has used, in seconds, from /proc.
double process_cpu_seconds(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
    double utime = 0, stime = 0;
    fields >> utime >> stime;
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// node-opcua's client against `url`; reports notifications/s, and the server's CPU share from
// `cpu` (seconds used so far) around the run.
template <class Cpu>
void receive(benchmark::State& state, const std::string& url, Cpu cpu) {
    setenv("NODE_PATH", (ua_test::peers_dir() + "/node_modules").c_str(), 1);
    for (auto _ : state) {
        const double before = cpu();
        const auto started = std::chrono::steady_clock::now();
        ua_test::PeerProcess client({"node", std::string(HVX_UA_PEER_SCRIPTS) + "/subscription_bench_client.js", url,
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
    OurServer server;
    receive(state, server.thread->loop.url(), [&] { return server.cpu_seconds(); });
    asio::post(server.thread->loop.io, [&] { server.timer->cancel(); });
}
BENCHMARK(BM_NodeOpcuaClientOurServer1000Items)->UseManualTime()->Iterations(1);

void BM_NodeOpcuaClientNodeOpcuaServer1000Items(benchmark::State& state) {
    if (ua_test::peers_dir().empty()) {
        state.SkipWithError("node-opcua is not installed in tests/peers");
        return;
    }
    const std::uint16_t port = hvx_test::free_tcp_port();
    const std::string pki = std::filesystem::temp_directory_path() / ("halvex-sub-bench-" + std::to_string(port));
    ua_test::PeerProcess server({"node", std::string(HVX_UA_PEER_SCRIPTS) + "/subscription_bench_server.js",
                                 std::to_string(port), pki});
    if (server.wait_line("ready", 90'000).empty()) {
        state.SkipWithError("the node-opcua server did not start");
        return;
    }
    receive(state, "opc.tcp://127.0.0.1:" + std::to_string(port) + "/bench",
            [&] { return process_cpu_seconds(server.pid()); });
    std::filesystem::remove_all(pki);
}
BENCHMARK(BM_NodeOpcuaClientNodeOpcuaServer1000Items)->UseManualTime()->Iterations(1);

}  // namespace
