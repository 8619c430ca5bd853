// The servers and measures the OPC UA benchmarks share: node-opcua's session server for the run,
// our server with Doubles that all change on a fixed period, our client's subscription counting
// the values it receives, and a process's or thread's CPU time.
#pragma once

#include "loopback.hpp"
#include "peer_process.hpp"
#include "ua_bench_run.hpp"

#include <hvx_test/support.hpp>

#include <ua/client/event_filter.hpp>
#include <ua/client/session.hpp>
#include <ua/client/subscription.hpp>
#include <ua/server/service_set.hpp>

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace ua_bench {

// node-opcua's session server (100 Doubles "ns=1;s=Double.<i>" = i + 0.5) for the whole run;
// empty URL when it cannot start.
inline const std::string& node_session_server_url() {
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

// The CPU time a process has used, in seconds, from /proc.
inline double process_cpu_seconds(int pid) {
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

// The CPU time a thread of this process has used, in seconds.
inline double thread_cpu_seconds(std::thread& thread) {
    clockid_t clock{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0) return 0;
    timespec used{};
    clock_gettime(clock, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// The CPU time the threads of this process named `name` have used, in seconds (from schedstat).
inline double named_threads_cpu_seconds(const std::string& name) {
    double total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        std::getline(comm, line);
        if (line != name) continue;
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        schedstat >> ns;  // time on a CPU, in nanoseconds
        total += ns / 1e9;
    }
    return total;
}

inline constexpr const char* values_uri = "urn:halvex:bench:values";

// `count` Double variables "V.<i>" in a namespace of their own.
class BenchValues : public ua::server::NodeManager {
public:
    explicit BenchValues(int count) : count(count) {}
    std::string_view name() const override { return "bench-values"; }
    bool owns_node(const opc_core::NodeId&) const override { return false; }
    void init(ua::server::AddressSpace& space) override {
        ns = space.register_namespace(values_uri);
        for (int i = 0; i < count; ++i) {
            ua::server::Node node;
            node.id = opc_core::NodeId{ns, "V." + std::to_string(i)};
            node.node_class = ua::wire::NodeClass::Variable;
            node.browse_name = {ns, "V" + std::to_string(i)};
            node.data_type = ua::server::ns0(11);
            node.value.value = opc_core::Value(opc_core::Variant(0.0));
            space.insert(std::move(node));
        }
    }
    const int count;
    std::uint16_t ns = 0;
};

// Our server on a thread of its own whose variables all take the next number every `period`,
// pushed by a timer on that thread (so the server's CPU counts the pushing too).
struct ValuesServer {
    std::shared_ptr<BenchValues> values;
    std::shared_ptr<ua::server::ServiceSet> services;
    std::unique_ptr<ua_test::ServerThread> thread;
    std::unique_ptr<asio::steady_timer> timer;
    std::chrono::milliseconds period;
    double n = 0;

    ValuesServer(int count, std::chrono::milliseconds period, std::uint32_t min_publishing_ms)
        : values(std::make_shared<BenchValues>(count)), period(period) {
        auto config = ua_test::Loopback::make_config();
        ua::server::ServiceConfig service_config;
        service_config.subscriptions.min_publishing_ms = min_publishing_ms;
        services = std::make_shared<ua::server::ServiceSet>(
            service_config, config.application_uri, std::vector<std::shared_ptr<ua::server::NodeManager>>{values});
        config.services = services;
        thread = std::make_unique<ua_test::ServerThread>(std::move(config));
        asio::post(thread->loop.io, [this] {
            timer = std::make_unique<asio::steady_timer>(thread->loop.io);
            push();
        });
    }
    ~ValuesServer() {
        asio::post(thread->loop.io, [this] { timer->cancel(); });
        thread.reset();  // the timer goes only after the thread that uses it has ended
    }
    void push() {
        timer->expires_after(period);
        timer->async_wait([this](std::error_code ec) {
            if (ec) return;
            ++n;
            std::vector<std::pair<opc_core::NodeId, opc_core::DataValue>> batch;
            batch.reserve(std::size_t(values->count));
            for (int i = 0; i < values->count; ++i)
                batch.push_back({opc_core::NodeId{values->ns, "V." + std::to_string(i)},
                                 {opc_core::Value(opc_core::Variant(n)), {}, {}, {}, {}, {}}});
            services->push_values(batch);
            push();
        });
    }
    double cpu_seconds() { return thread_cpu_seconds(thread->thread); }
};

// Counts the values received and, for values that count up by one per change, the changes that
// never arrived (a jump past the next number).
struct CountValues : ua::client::SubscriptionHandler {
    std::uint64_t values = 0;
    std::uint64_t missed = 0;
    std::unordered_map<std::uint32_t, double> last;
    void on_notification(const ua::client::Notification& n) override {
        values += n.data_changes.size();
        for (const auto& change : n.data_changes) {
            const auto* scalar = change.value.value ? change.value.value->scalar() : nullptr;
            const auto* number = scalar ? std::get_if<double>(scalar) : nullptr;
            if (!number) continue;
            const auto [at, first] = last.try_emplace(change.client_handle, *number);
            if (!first && *number > at->second + 1) missed += static_cast<std::uint64_t>(*number - at->second - 1);
            at->second = *number;
        }
    }
};

// What our client received over a window that starts with the first notification.
struct Received {
    bool ok = false;
    std::string error;
    double values = 0;
    double missed = 0;  // changes that did not arrive, for values that count up
    double wall_seconds = 0;
    double client_cpu_seconds = 0;
};

inline double this_process_cpu_seconds() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

struct SubscribeSpec {
    double publishing_ms = 50;
    double sampling_ms = 50;
    std::uint32_t queue_size = 1;
};

// One subscription of our client with one monitored item per node (named from the session's
// namespace table), counting the values received
// for `window`. `during` is called once just before and once just after the window (for the
// server's CPU).
template <class During>
Received subscribe_and_count(const std::string& url,
                             const std::function<std::vector<opc_core::NodeId>(ua::client::Session&)>& nodes_of,
                             SubscribeSpec spec, std::chrono::seconds window, During during) {
    Received out;
    asio::io_context io;
    auto session = open_none_session(io, url);
    if (!session->connected()) {
        out.error = "the session did not connect";
        return out;
    }
    const std::vector<opc_core::NodeId> nodes = nodes_of(*session);
    auto subs = ua::client::Subscriptions::create(io.get_executor(), session);
    auto counter = std::make_shared<CountValues>();
    ua::client::SubscriptionSettings settings;
    settings.publishing_interval_ms = spec.publishing_ms;
    settings.max_keep_alive_count = 20;
    settings.lifetime_count = 600;
    std::vector<ua::wire::MonitoredItemCreateRequest> items;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        ua::wire::MonitoredItemCreateRequest item;
        item.item_to_monitor.node_id = nodes[i];
        item.item_to_monitor.attribute_id = ua::client::attribute_value;
        item.requested_parameters.client_handle = static_cast<std::uint32_t>(i + 1);
        item.requested_parameters.sampling_interval = spec.sampling_ms;
        item.requested_parameters.queue_size = spec.queue_size;
        item.requested_parameters.discard_oldest = true;
        items.push_back(std::move(item));
    }
    bool made = false;
    run(io, [&]() -> asio::awaitable<void> {
        made = static_cast<bool>(co_await subs->create_with_items(settings, counter, std::move(items)));
    });
    if (!made) {
        out.error = "the subscription could not be made";
        return out;
    }
    while (counter->values == 0 && io.run_one() > 0) {
    }
    during();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = this_process_cpu_seconds();
    const std::uint64_t values_start = counter->values;
    const std::uint64_t missed_start = counter->missed;
    io.run_for(window);
    out.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.client_cpu_seconds = this_process_cpu_seconds() - cpu_start;
    out.values = static_cast<double>(counter->values - values_start);
    out.missed = static_cast<double>(counter->missed - missed_start);
    during();
    out.ok = true;
    io.restart();
    run(io, [&]() -> asio::awaitable<void> { co_await session->disconnect(); });
    return out;
}

}  // namespace ua_bench
