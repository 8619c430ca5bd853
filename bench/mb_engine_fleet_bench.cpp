// The engine as the application runs it (its own thread, one task per connection, the poll
// schedule, the shared state and its repaint requests) polling many Modbus TCP servers on a fixed
// interval, beside libmodbus's own client polling the same servers on the same interval (one
// thread per connection). The servers are libmodbus's, one per connection on threads of a process
// of their own, with 100 holding registers read in one request. Prints each client's transactions per
// second, its processor time as a share of one core (the engine's thread, or libmodbus's whole
// process), and the ratio of the processor time per transaction; then the processor time the
// servers spend per request answering each client.
//
//   mb_engine_fleet_bench [seconds [connections [interval_ms]]]
#include "mb_poll_peer.hpp"

#include <mb_engine/engine.hpp>

#include <mb_core/map.hpp>

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

// Valgrind's client requests, where its headers are installed (a machine without them profiles nothing).
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#define RUNNING_ON_VALGRIND 0
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The processor time of the threads of process `pid` (nanoseconds from /proc), all of them or
// only those named `name`.
std::optional<double> threads_cpu_seconds(pid_t pid, std::optional<std::string> name = std::nullopt) {
    std::optional<double> sum;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid), error)) {
        std::ifstream comm(entry.path() / "comm");
        std::string text;
        if (!std::getline(comm, text) || (name && text != *name)) continue;
        std::ifstream stat(entry.path() / "schedstat");
        double ns = 0;
        if (!(stat >> ns)) continue;
        sum = sum.value_or(0) + ns / 1e9;
    }
    return sum;
}

// Under callgrind the counts cover the measured window alone, and the window's transactions are
// printed beside them; a plain run does nothing here.
void profile_window_start() { CALLGRIND_ZERO_STATS; }
void profile_window_end(std::uint64_t transactions) {
    CALLGRIND_DUMP_STATS_AT("measured window");
    if (RUNNING_ON_VALGRIND) fmt::print(stderr, "engine transactions in the profiled window: {}\n", transactions);
}

std::optional<double> engine_cpu_seconds() { return threads_cpu_seconds(::getpid(), "mb-engine"); }

// The voluntary context switches of this process's engine threads: how often they blocked in a
// wait and were woken again.
long engine_wakes() {
    long sum = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(entry.path() / "comm");
        std::string text;
        if (!std::getline(comm, text) || text != "mb-engine") continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:")) sum += std::atol(line.c_str() + 24);
    }
    return sum;
}

// The libmodbus servers in a process of their own, so that the processor time they spend
// answering is theirs alone and not mixed with the engine's. Made before any thread starts.
class ServerProcess {
public:
    explicit ServerProcess(std::size_t count) {
        int ports[2], control[2];
        if (::pipe(ports) != 0) return;
        if (::pipe(control) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ports[0]);
            ::close(control[1]);
            mb_bench::Servers servers(count);
            std::vector<std::uint16_t> list;
            if (servers.listening()) list = servers.ports();
            [[maybe_unused]] const auto wrote = ::write(ports[1], list.data(), list.size() * sizeof list[0]);
            ::close(ports[1]);
            char byte;
            while (::read(control[0], &byte, 1) > 0) {
            }
            servers.stop();
            ::_exit(0);
        }
        ::close(ports[1]);
        ::close(control[0]);
        control_ = control[1];
        std::uint16_t port;
        while (::read(ports[0], &port, sizeof port) == sizeof port) ports_.push_back(port);
        ::close(ports[0]);
    }
    ~ServerProcess() {
        if (control_ >= 0) ::close(control_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool listening(std::size_t count) const { return ports_.size() == count; }
    const std::vector<std::uint16_t>& ports() const { return ports_; }
    std::optional<double> cpu_seconds() const { return threads_cpu_seconds(pid_); }

private:
    pid_t pid_ = -1;
    int control_ = -1;
    std::vector<std::uint16_t> ports_;
};

std::uint64_t total_reads(const mb_engine::shared::Shared& shared) {
    return shared.read([](const mb_engine::shared::EngineState& s) {
        std::uint64_t reads = 0;
        for (const auto& c : s.connections)
            for (const auto& u : c.units) reads += u.reads;
        return reads;
    });
}

struct Measured {
    double tps = 0;
    double cpu_share = 0;  // of one core
    double cpu_us = 0;     // per transaction
    double server_us = 0;  // the servers' processor time per transaction
    double wakes = 0;      // the engine threads' wakes per transaction
};

std::optional<Measured> engine_run(const ServerProcess& servers, double seconds, std::uint32_t interval_ms,
                                   const std::filesystem::path& maps) {
    const std::vector<std::uint16_t>& ports = servers.ports();
    using namespace mb_engine;
    engine::StartInputs inputs;
    inputs.maps_folder = maps;
    inputs.repaint = [] {};
    auto started = engine::EngineHandle::start(std::move(inputs));
    if (!started) {
        fmt::print(stderr, "engine: {}\n", started.error());
        return std::nullopt;
    }
    engine::EngineHandle engine = std::move(*started);
    for (std::size_t k = 0; k < ports.size(); ++k) {
        ConnectionProfile p;
        p.id = fmt::format("bench{}", k);
        p.name = p.id;
        p.transport = TransportProfile{TcpTransport{"127.0.0.1", ports[k], std::nullopt}};
        p.timeout_ms = 1000;
        p.interval_ms = interval_ms;
        p.max_per_read = 125;
        p.devices.push_back(DeviceProfile{"bench", "bench.mbmap.json", interval_ms, true, 1});
        engine.send(engine::Command{engine::Command::Upsert{std::move(p)}});
    }
    // Measured once every connection answers.
    const auto give_up = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < give_up) {
        const bool all = engine.shared()->read([&](const shared::EngineState& s) {
            std::size_t answering = 0;
            for (const auto& c : s.connections)
                if (!c.units.empty() && c.units[0].reads > 0) ++answering;
            return answering == ports.size();
        });
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const long wakes0 = engine_wakes();
    const auto cpu0 = engine_cpu_seconds();
    const auto servers0 = servers.cpu_seconds();
    const std::uint64_t reads0 = total_reads(*engine.shared());
    const auto t0 = Clock::now();
    profile_window_start();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::uint64_t reads_profiled = total_reads(*engine.shared());
    profile_window_end(reads_profiled - reads0);
    const auto cpu1 = engine_cpu_seconds();
    const long wakes1 = engine_wakes();
    const auto servers1 = servers.cpu_seconds();
    const std::uint64_t reads1 = total_reads(*engine.shared());
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    engine.stop();
    if (!cpu0 || !cpu1 || !servers0 || !servers1 || reads1 <= reads0) {
        fmt::print(stderr, "engine: no reads measured ({} -> {})\n", reads0, reads1);
        return std::nullopt;
    }
    const double n = double(reads1 - reads0);
    return Measured{n / wall, (*cpu1 - *cpu0) / wall, (*cpu1 - *cpu0) * 1e6 / n, (*servers1 - *servers0) * 1e6 / n,
                    double(wakes1 - wakes0) / n};
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5.0;
    std::size_t connections = 100;
    std::uint32_t interval_ms = 10;
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i)
        if (!std::string_view(argv[i]).starts_with("--")) args.push_back(argv[i]);  // options of a benchmark runner
    if (args.size() > 0) seconds = std::atof(args[0].data());
    if (args.size() > 1) connections = std::size_t(std::atol(args[1].data()));
    if (args.size() > 2) interval_ms = std::uint32_t(std::atol(args[2].data()));
    if (seconds <= 0 || connections == 0 || interval_ms == 0) {
        fmt::print(stderr, "usage: {} [seconds [connections [interval_ms]]]\n", argv[0]);
        return 2;
    }

    char scratch[] = "/tmp/mb_fleet_bench.XXXXXX";
    if (!::mkdtemp(scratch)) return 1;
    const std::filesystem::path maps(scratch);
    mb_core::Map map;
    map.title = "bench";
    map.max_per_read = 125;
    for (int i = 0; i < 100; ++i) {
        mb_core::Register r;
        r.address = static_cast<std::uint16_t>(i);
        r.name = fmt::format("r{}", i);
        r.kind = mb_core::RegisterKind::Holding;
        map.registers.push_back(std::move(r));
    }
    std::ofstream(maps / "bench.mbmap.json") << map.to_json().value();

    ServerProcess servers(connections);
    int status = 1;
    if (servers.listening(connections)) {
        const auto engine = engine_run(servers, seconds, interval_ms, maps);
        const auto lib_servers0 = servers.cpu_seconds();
        const mb_bench::Run lib =
            mb_bench::libmodbus_run(mb_bench::libmodbus_program(argv[0]), servers.ports(), seconds, interval_ms);
        const auto lib_servers1 = servers.cpu_seconds();
        if (engine && lib.transactions > 0 && lib.seconds > 0 && lib_servers0 && lib_servers1) {
            const double lib_server_us = (*lib_servers1 - *lib_servers0) * 1e6 / double(lib.transactions);
            const double lib_tps = double(lib.transactions) / lib.seconds;
            const double lib_share = lib.cpu_seconds / lib.seconds;
            const double lib_us = lib.cpu_seconds * 1e6 / double(lib.transactions);
            fmt::print("{} connections, a poll every {} ms each, 100 holding registers, Modbus TCP on loopback, "
                       "libmodbus {} servers\n",
                       connections, interval_ms, LIBMODBUS_VERSION_STRING);
            fmt::print("  engine            {:>9.0f} transactions/s, {:5.1f} % of a core, {:.1f} us CPU each\n",
                       engine->tps, engine->cpu_share * 100, engine->cpu_us);
            fmt::print("  libmodbus clients {:>9.0f} transactions/s, {:5.1f} % of a core, {:.1f} us CPU each\n",
                       lib_tps, lib_share * 100, lib_us);
            fmt::print("  ratio engine/libmodbus rate {:.2f} (CPU {:.2f}, CPU per transaction {:.2f})\n",
                       engine->tps / lib_tps, engine->cpu_share / lib_share, engine->cpu_us / lib_us);
            fmt::print("  servers' CPU per request: engine's {:.1f} us, libmodbus clients' {:.1f} us, ratio {:.2f}\n",
                       engine->server_us, lib_server_us, engine->server_us / lib_server_us);
            fmt::print("  wakes per transaction: engine {:.2f}, libmodbus clients {:.2f}\n", engine->wakes,
                       double(lib.wakes) / double(lib.transactions));
            status = 0;
        } else {
            fmt::print(stderr, "a client did not run\n");
        }
    } else {
        fmt::print(stderr, "a libmodbus server did not listen\n");
    }
    std::filesystem::remove_all(maps);
    return status;
}
