// The engine as the application runs it (its own thread, one task per connection, the poll
// schedule, the shared state and its repaint requests) polling many Modbus TCP servers on a fixed
// interval, beside libmodbus's own client polling servers of its own on the same interval (one
// thread per connection). The servers are libmodbus's, one per connection of either client (a
// server answers one client), on threads of a process of their own, with 100 holding registers
// read in one request. The two clients take turns in
// windows of about a second (the engine's polling switched off, the libmodbus client stopped, while
// the other runs), so that both meet the same machine: a neighbour's load on a shared host moves
// both figures alike. Prints each client's transactions per second, its processor time as a share
// of one core (the engine's thread, or libmodbus's whole process), and the ratio of the processor
// time per transaction; then the processor time the servers spend per request answering each client.
// With `server_cpus` ("6-7", "6,7") the servers run on those processors and both clients on the rest
// of the benchmark's own: a server then shares no processor with the client it answers.
//
//   mb_engine_fleet_bench [seconds [connections [interval_ms [server_cpus]]]]
#include "mb_poll_peer.hpp"

#include <mb_engine/engine.hpp>

#include <mb_core/map.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>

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

// The processor time and the voluntary context switches (the waits that blocked and were woken)
// of the threads of process `pid`, all of them or only those named `name`; from /proc.
struct ThreadFigures {
    double cpu_seconds = 0;
    long wakes = 0;
};

std::optional<ThreadFigures> thread_figures(pid_t pid, std::optional<std::string> name = std::nullopt) {
    std::optional<ThreadFigures> sum;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid), error)) {
        std::ifstream comm(entry.path() / "comm");
        std::string text;
        if (!std::getline(comm, text) || (name && text != *name)) continue;
        std::ifstream stat(entry.path() / "schedstat");
        double ns = 0;
        if (!(stat >> ns)) continue;
        if (!sum) sum.emplace();
        sum->cpu_seconds += ns / 1e9;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:")) sum->wakes += std::atol(line.c_str() + 24);
    }
    return sum;
}

// Under callgrind the counts cover the engine's first window alone (its thread polling, nothing
// else), and its transactions are printed beside them; a plain run does nothing here.
void profile_window_start() { CALLGRIND_ZERO_STATS; }
void profile_window_end(std::uint64_t transactions) {
    CALLGRIND_DUMP_STATS_AT("measured window");
    if (RUNNING_ON_VALGRIND) fmt::print(stderr, "engine transactions in the profiled window: {}\n", transactions);
}

// The libmodbus servers in a process of their own, so that the processor time they spend
// answering is theirs alone and not mixed with the engine's. Made before any thread starts.
class ServerProcess {
public:
    ServerProcess(std::size_t count, const std::optional<cpu_set_t>& cpus) {
        int ports[2], control[2];
        if (::pipe(ports) != 0) return;
        if (::pipe(control) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (cpus) ::sched_setaffinity(0, sizeof *cpus, &*cpus);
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
    std::optional<ThreadFigures> figures() const { return thread_figures(pid_); }

private:
    pid_t pid_ = -1;
    int control_ = -1;
    std::vector<std::uint16_t> ports_;
};

// The whole of `text` as a number; nullopt for anything else.
std::optional<unsigned> number(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "6-7,9": the processors listed, each a number or a range; nullopt when the text is not such a list.
std::optional<cpu_set_t> parse_cpus(std::string_view text) {
    cpu_set_t set;
    CPU_ZERO(&set);
    while (!text.empty()) {
        const std::string_view item = text.substr(0, text.find(','));
        text.remove_prefix(std::min(text.size(), item.size() + 1));
        const std::size_t dash = item.find('-');
        const auto first = number(item.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : number(item.substr(dash + 1));
        if (!first || !last || *first > *last || *last >= CPU_SETSIZE) return std::nullopt;
        for (unsigned cpu = *first; cpu <= *last; ++cpu) CPU_SET(cpu, &set);
    }
    if (CPU_COUNT(&set) == 0) return std::nullopt;
    return set;
}

// This process's processors less `taken`; nullopt when none would be left.
std::optional<cpu_set_t> cpus_besides(const cpu_set_t& taken) {
    cpu_set_t own;
    if (::sched_getaffinity(0, sizeof own, &own) != 0) return std::nullopt;
    cpu_set_t rest;
    CPU_ZERO(&rest);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &own) && !CPU_ISSET(cpu, &taken)) CPU_SET(cpu, &rest);
    if (CPU_COUNT(&rest) == 0) return std::nullopt;
    return rest;
}

// One of the two clients, which the measurement lets run in its windows and holds between them.
class Client {
public:
    virtual ~Client() = default;
    virtual void resume() = 0;
    virtual void pause() = 0;
    virtual std::uint64_t transactions() const = 0;
    virtual std::optional<ThreadFigures> figures() const = 0;
};

// The engine with one connection per server, every one answering before it is measured.
class EngineClient final : public Client {
public:
    static std::unique_ptr<EngineClient> start(const std::vector<std::uint16_t>& ports, std::uint32_t interval_ms,
                                               const std::filesystem::path& maps) {
        using namespace mb_engine;
        engine::StartInputs inputs;
        inputs.maps_folder = maps;
        inputs.repaint = [] {};
        auto started = engine::EngineHandle::start(std::move(inputs));
        if (!started) {
            fmt::print(stderr, "engine: {}\n", started.error());
            return nullptr;
        }
        auto client = std::unique_ptr<EngineClient>(new EngineClient(std::move(*started)));
        for (std::size_t k = 0; k < ports.size(); ++k) {
            ConnectionProfile p;
            p.id = fmt::format("bench{}", k);
            p.name = p.id;
            p.transport = TransportProfile{TcpTransport{"127.0.0.1", ports[k], std::nullopt}};
            p.timeout_ms = 1000;
            p.interval_ms = interval_ms;
            p.max_per_read = 125;
            p.devices.push_back(DeviceProfile{"bench", "bench.mbmap.json", interval_ms, true, 1});
            client->engine_.send(engine::Command{engine::Command::Upsert{std::move(p)}});
        }
        if (!mb_engine_test::eventually([&] { return client->all_answering(ports.size()); }, std::chrono::seconds(20))) {
            fmt::print(stderr, "engine: not every connection answered\n");
            return nullptr;
        }
        return client;
    }
    ~EngineClient() override { engine_.stop(); }

    void resume() override { set_polling(true); }
    void pause() override { set_polling(false); }
    std::uint64_t transactions() const override {
        return engine_.shared()->read([](const mb_engine::shared::EngineState& s) {
            std::uint64_t reads = 0;
            for (const auto& c : s.connections)
                for (const auto& u : c.units) reads += u.reads;
            return reads;
        });
    }
    std::optional<ThreadFigures> figures() const override { return thread_figures(::getpid(), "mb-engine"); }

private:
    explicit EngineClient(mb_engine::engine::EngineHandle engine) : engine_(std::move(engine)) {}

    void set_polling(bool on) {
        using mb_engine::engine::Command;
        engine_.send(Command{Command::SetPolling{on}});
    }
    bool all_answering(std::size_t count) const {
        return engine_.shared()->read([&](const mb_engine::shared::EngineState& s) {
            std::size_t answering = 0;
            for (const auto& c : s.connections)
                if (!c.units.empty() && c.units[0].reads > 0) ++answering;
            return answering == count;
        });
    }

    mb_engine::engine::EngineHandle engine_;
};

// libmodbus's client program, stopped and continued by signals, counting its transactions in a
// file mapped by both processes.
class LibmodbusClient final : public Client {
public:
    static std::unique_ptr<LibmodbusClient> start(const std::filesystem::path& program,
                                                  const std::vector<std::uint16_t>& ports, std::uint32_t interval_ms,
                                                  double run_limit, const std::filesystem::path& counter_file) {
        auto client = std::unique_ptr<LibmodbusClient>(new LibmodbusClient);
        std::ofstream(counter_file, std::ios::binary).write("\0\0\0\0\0\0\0\0", 8);
        const int fd = ::open(counter_file.c_str(), O_RDWR);
        if (fd < 0) return nullptr;
        void* mapped = ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (mapped == MAP_FAILED) return nullptr;
        client->count_ = static_cast<std::uint64_t*>(mapped);

        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return nullptr;
        client->pid_ = mb_bench::spawn_libmodbus_client(
            program, ports, {"100", fmt::format("{}", run_limit), fmt::format("{}", interval_ms), counter_file.string()},
            null);
        ::close(null);
        if (client->pid_ < 0) return nullptr;
        // Held once every connection has answered.
        bool ended = false;
        const bool answered = mb_engine_test::eventually(
            [&] {
                ended = ::waitpid(client->pid_, nullptr, WNOHANG) != 0;
                return ended || client->transactions() >= ports.size();
            },
            std::chrono::seconds(20));
        if (!answered || ended) {
            fmt::print(stderr, "libmodbus client: not every connection answered\n");
            return nullptr;
        }
        client->pause();
        return client;
    }
    ~LibmodbusClient() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (count_) ::munmap(count_, sizeof *count_);
    }

    void resume() override { ::kill(pid_, SIGCONT); }
    void pause() override { ::kill(pid_, SIGSTOP); }
    std::uint64_t transactions() const override { return __atomic_load_n(count_, __ATOMIC_RELAXED); }
    std::optional<ThreadFigures> figures() const override { return thread_figures(pid_); }

private:
    LibmodbusClient() = default;

    pid_t pid_ = -1;
    std::uint64_t* count_ = nullptr;
};

// What a client did in its windows, summed.
struct Tally {
    std::uint64_t transactions = 0;
    double seconds = 0;
    double cpu_seconds = 0;
    double server_seconds = 0;
    long wakes = 0;
    long server_wakes = 0;

    double tps() const { return double(transactions) / seconds; }
    double cpu_share() const { return cpu_seconds / seconds; }
    double cpu_us() const { return cpu_seconds * 1e6 / double(transactions); }
    double server_us() const { return server_seconds * 1e6 / double(transactions); }
    double wakes_each() const { return double(wakes) / double(transactions); }
    double server_wakes_each() const { return double(server_wakes) / double(transactions); }
};

// One window of `client`: let it run, wait for its schedule to settle, count `seconds`, hold it;
// `profiled` for the window callgrind counts. False when a figure could not be read.
bool measure_window(Client& client, const ServerProcess& servers, double seconds, Tally& tally, bool profiled = false) {
    client.resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto figures0 = client.figures();
    const auto servers0 = servers.figures();
    const std::uint64_t transactions0 = client.transactions();
    const auto t0 = Clock::now();
    if (profiled) profile_window_start();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::uint64_t transactions1 = client.transactions();
    if (profiled) profile_window_end(transactions1 - transactions0);
    const auto figures1 = client.figures();
    const auto servers1 = servers.figures();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    client.pause();
    if (!figures0 || !figures1 || !servers0 || !servers1) return false;
    tally.transactions += transactions1 - transactions0;
    tally.seconds += wall;
    tally.cpu_seconds += figures1->cpu_seconds - figures0->cpu_seconds;
    tally.server_seconds += servers1->cpu_seconds - servers0->cpu_seconds;
    tally.server_wakes += servers1->wakes - servers0->wakes;
    tally.wakes += figures1->wakes - figures0->wakes;
    return true;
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
    std::optional<cpu_set_t> server_cpus, client_cpus;
    if (args.size() > 3) {
        server_cpus = parse_cpus(args[3]);
        if (server_cpus) client_cpus = cpus_besides(*server_cpus);
    }
    if (seconds <= 0 || connections == 0 || interval_ms == 0 || (args.size() > 3 && !client_cpus)) {
        fmt::print(stderr, "usage: {} [seconds [connections [interval_ms [server_cpus]]]]\n", argv[0]);
        fmt::print(stderr, "server_cpus lists processors (6-7,9) and leaves the benchmark some of its own\n");
        return 2;
    }
    // Each client's `seconds` in windows of about one second, taken in turns: engine, libmodbus,
    // libmodbus, engine, ..., so that a drift of the machine's speed favours neither.
    const int windows = std::max(1, int(std::lround(seconds)));
    const double window = seconds / windows;

    char scratch[] = "/tmp/mb_fleet_bench.XXXXXX";
    if (!::mkdtemp(scratch)) return 1;
    const std::filesystem::path folder(scratch);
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
    std::ofstream(folder / "bench.mbmap.json") << map.to_json().value();

    int status = 1;
    {
        // The first half of the servers answers the engine, the second half libmodbus's client; only
        // the client of the window under way makes them work.
        ServerProcess servers(2 * connections, server_cpus);
        // The clients from here on: the engine's threads and libmodbus's client inherit it.
        if (client_cpus) ::sched_setaffinity(0, sizeof *client_cpus, &*client_cpus);
        const std::vector<std::uint16_t>& ports = servers.ports();
        const std::vector<std::uint16_t> engine_ports(ports.begin(), ports.begin() + std::ptrdiff_t(connections));
        const std::vector<std::uint16_t> lib_ports(ports.begin() + std::ptrdiff_t(connections), ports.end());
        if (!servers.listening(2 * connections)) {
            fmt::print(stderr, "a libmodbus server did not listen\n");
        } else if (auto engine = EngineClient::start(engine_ports, interval_ms, folder)) {
            engine->pause();
            const double run_limit = 2 * seconds + 0.1 * windows + 60;
            auto lib = LibmodbusClient::start(mb_bench::libmodbus_program(argv[0]), lib_ports, interval_ms,
                                              run_limit, folder / "libmodbus.count");
            Tally engine_tally, lib_tally;
            bool measured = lib != nullptr;
            for (int w = 0; measured && w < windows; ++w) {
                std::pair<Client*, Tally*> first{engine.get(), &engine_tally}, second{lib.get(), &lib_tally};
                if (w % 2 != 0) std::swap(first, second);
                measured = measure_window(*first.first, servers, window, *first.second, w == 0) &&
                           measure_window(*second.first, servers, window, *second.second);
            }
            if (measured && engine_tally.transactions > 0 && lib_tally.transactions > 0) {
                const Tally& e = engine_tally;
                const Tally& l = lib_tally;
                fmt::print("{} connections, a poll every {} ms each, 100 holding registers, Modbus TCP on loopback, "
                           "libmodbus {} servers{}, {} windows of {:.1f} s each in turns\n",
                           connections, interval_ms, LIBMODBUS_VERSION_STRING,
                           server_cpus ? fmt::format(" on processors {} of their own", args[3]) : "", windows, window);
                fmt::print("  engine            {:>9.0f} transactions/s, {:5.1f} % of a core, {:.1f} us CPU each\n",
                           e.tps(), e.cpu_share() * 100, e.cpu_us());
                fmt::print("  libmodbus clients {:>9.0f} transactions/s, {:5.1f} % of a core, {:.1f} us CPU each\n",
                           l.tps(), l.cpu_share() * 100, l.cpu_us());
                fmt::print("  ratio engine/libmodbus rate {:.2f} (CPU {:.2f}, CPU per transaction {:.2f})\n",
                           e.tps() / l.tps(), e.cpu_share() / l.cpu_share(), e.cpu_us() / l.cpu_us());
                fmt::print("  servers' CPU per request: engine's {:.1f} us, libmodbus clients' {:.1f} us, ratio {:.2f}\n",
                           e.server_us(), l.server_us(), e.server_us() / l.server_us());
                fmt::print("  wakes per transaction: engine {:.2f}, libmodbus clients {:.2f}; their servers {:.2f} and {:.2f}\n",
                           e.wakes_each(), l.wakes_each(), e.server_wakes_each(), l.server_wakes_each());
                status = 0;
            } else {
                fmt::print(stderr, "a client did not run\n");
            }
        }
    }
    std::filesystem::remove_all(folder);
    return status;
}
