// Transactions per second of the engine's poll cycle against a Modbus TCP server on loopback, side
// by side with libmodbus's own client polling the same server in the same run. The server is
// libmodbus's, on a thread of this process, with 100 holding registers; both clients read all 100
// in one request per transaction, one request after the other, for the same time. Prints both
// rates and their ratio, and the processor time each client spends per transaction (its own
// thread or process, system time included), which a busy machine disturbs less than the rates.
//
//   mb_engine_poll_bench [seconds]
#include "peers.hpp"

#include <mb_engine/poll.hpp>
#include <mb_engine/shared.hpp>
#include <mb_engine/transport.hpp>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <filesystem>
#include <fmt/format.h>

#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    long transactions = 0;
    double seconds = 0;
    double cpu_seconds = 0;  // user and system time of the client
};

double cpu_seconds(const rusage& r) {
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

std::uint16_t free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

std::shared_ptr<const mb_core::Map> hundred_registers() {
    auto map = std::make_shared<mb_core::Map>();
    map->max_per_read = 125;
    for (int i = 0; i < 100; ++i) {
        mb_core::Register r;
        r.address = static_cast<std::uint16_t>(i);
        r.name = fmt::format("r{}", i);
        map->registers.push_back(std::move(r));
    }
    return map;
}

// Poll cycles of one device of 100 registers (one block) for `seconds`.
Run engine_rate(std::uint16_t port, double seconds) {
    using namespace mb_engine;
    asio::io_context io;
    conn::Conn c;
    c.id = "bench";
    c.shared = std::make_shared<shared::Shared>();
    c.work = conn::Work::standard();
    c.timeout_ms = 1000;
    c.max_per_read = 125;
    const auto map = hundred_registers();
    conn::DevicePoll device;
    device.unit = 1;
    device.interval = std::chrono::milliseconds(10);
    conn::DevicePoll::plan(device, map, c.max_per_read);
    c.devices.push_back(std::move(device));
    c.shared->publish([&](shared::EngineState& s) {
        model::ConnectionModel m;
        m.profile.id = c.id;
        m.units.push_back(model::UnitModel::make("bench", "bench.json", true, 1, 10, model::MapPtr(map)));
        s.connections.push_back(std::move(m));
    });

    long transactions = 0;
    double elapsed = 0;
    rusage before{}, after{};
    ::getrusage(RUSAGE_THREAD, &before);
    asio::co_spawn(io, [&]() -> asio::awaitable<void> {
        auto opened = co_await transport::open_tcp("127.0.0.1", port, std::chrono::milliseconds(3000));
        if (!opened) {
            fmt::print(stderr, "engine: {}\n", opened.error().message);
            co_return;
        }
        c.link.emplace(c.params, std::move(*opened), Clock::now());
        const auto start = Clock::now();
        while (elapsed < seconds && c.link) {
            co_await conn::poll_cycle(c, 0, purpose::poll);
            ++transactions;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        }
        if (c.link) c.link->stream->close();
        c.link.reset();
    }, [](std::exception_ptr e) { if (e) std::rethrow_exception(e); });
    io.run();
    ::getrusage(RUSAGE_THREAD, &after);
    const auto unit = c.shared->snapshot().connections.at(0).units.at(0);
    if (unit.errors > 0 || unit.reads != static_cast<std::uint64_t>(transactions))
        fmt::print(stderr, "engine: {} reads, {} errors ({})\n", unit.reads, unit.errors, unit.last_error.value_or(""));
    return {transactions, elapsed, cpu_seconds(after) - cpu_seconds(before)};
}

// libmodbus's client, the program beside this one, against the same server.
Run libmodbus_rate(const std::filesystem::path& program, std::uint16_t port, double seconds) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{program.string(), std::to_string(port), "100", fmt::format("{}", seconds)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    ::close(out[0]);
    if (spawned != 0) return {};
    rusage usage{};
    ::wait4(pid, nullptr, 0, &usage);
    long transactions = 0;
    double elapsed = 0;
    if (std::sscanf(text.c_str(), "%ld %lf", &transactions, &elapsed) != 2) return {};
    return {transactions, elapsed, cpu_seconds(usage)};
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 2.0;
    if (argc > 1 && std::string_view(argv[1]).find("--") != 0) seconds = std::atof(argv[1]);
    const std::uint16_t port = free_port();
    mb_engine_test::LibmodbusServer server(port, 100);
    if (!server.listening()) {
        fmt::print(stderr, "the libmodbus server did not listen on {}\n", port);
        return 1;
    }
    const Run engine = engine_rate(port, seconds);
    const auto program = std::filesystem::path(argv[0]).parent_path() / "mb_libmodbus_poll";
    const Run lib = libmodbus_rate(program, port, seconds);
    server.stop();
    if (engine.seconds <= 0 || lib.seconds <= 0 || engine.transactions == 0 || lib.transactions == 0) {
        fmt::print(stderr, "a client did not run (engine {} in {} s, libmodbus {} in {} s)\n", engine.transactions,
                   engine.seconds, lib.transactions, lib.seconds);
        return 1;
    }
    const double engine_tps = double(engine.transactions) / engine.seconds;
    const double lib_tps = double(lib.transactions) / lib.seconds;
    const double engine_cpu_us = engine.cpu_seconds * 1e6 / double(engine.transactions);
    const double lib_cpu_us = lib.cpu_seconds * 1e6 / double(lib.transactions);
    fmt::print("poll cycle, 100 holding registers per transaction, Modbus TCP on loopback, libmodbus {} server\n",
               LIBMODBUS_VERSION_STRING);
    fmt::print("  engine poll cycle   {:>9.0f} transactions/s ({} in {:.2f} s), {:.1f} us CPU each\n", engine_tps,
               engine.transactions, engine.seconds, engine_cpu_us);
    fmt::print("  libmodbus client    {:>9.0f} transactions/s ({} in {:.2f} s), {:.1f} us CPU each\n", lib_tps,
               lib.transactions, lib.seconds, lib_cpu_us);
    fmt::print("  ratio engine/libmodbus {:.2f} (CPU per transaction {:.2f})\n", engine_tps / lib_tps,
               engine_cpu_us / lib_cpu_us);
    return 0;
}
