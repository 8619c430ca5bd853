// Transactions per second of the engine's poll cycle against Modbus TCP servers on loopback, side
// by side with libmodbus's own client polling the same servers in the same run. The servers are
// libmodbus's, one per connection on threads of this process, with 100 holding registers; both
// clients read all 100 in one request per transaction, one request after the other on each
// connection, for the same time. The engine runs all its connections on one thread, as it does in
// the application; libmodbus's client has one thread per connection. Prints both rates and their
// ratio, and the processor time each client spends per transaction (the engine's thread, or
// libmodbus's whole process, system time included), which a busy machine disturbs less than the
// rates. Without connection counts it runs 1, 10 and 100 connections in turn.
//
//   mb_engine_poll_bench [seconds [connections...]]
#include "mb_poll_peer.hpp"

#include <mb_engine/poll.hpp>
#include <mb_engine/shared.hpp>
#include <mb_engine/transport.hpp>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <fmt/format.h>

#include <list>

namespace {

using Clock = std::chrono::steady_clock;
using mb_bench::Run;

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

// Poll cycles of one device of 100 registers (one block) per port for `seconds`, all on this
// thread.
Run engine_rate(const std::vector<std::uint16_t>& ports, double seconds) {
    using namespace mb_engine;
    asio::io_context io;
    const auto map = hundred_registers();
    auto shared = std::make_shared<shared::Shared>();
    std::list<conn::Conn> conns;  // stays in place while the tasks run
    for (std::size_t k = 0; k < ports.size(); ++k) {
        conn::Conn& c = conns.emplace_back();
        c.id = fmt::format("bench{}", k);
        c.shared = shared;
        c.work = conn::Work::standard();
        c.timeout_ms = 1000;
        c.max_per_read = 125;
        conn::DevicePoll device;
        device.unit = 1;
        device.interval = std::chrono::milliseconds(10);
        conn::DevicePoll::plan(device, map, c.max_per_read);
        c.devices.push_back(std::move(device));
        shared->publish([&](shared::EngineState& s) {
            model::ConnectionModel m;
            m.profile.id = c.id;
            m.units.push_back(model::UnitModel::make("bench", "bench.json", true, 1, 10, model::MapPtr(map)));
            s.connections.push_back(std::move(m));
        });
    }

    long transactions = 0;
    std::size_t running = 0;
    Clock::time_point start{}, end{};
    rusage before{}, after{};
    ::getrusage(RUSAGE_THREAD, &before);
    auto poll = [&](conn::Conn& c, std::uint16_t port) -> asio::awaitable<void> {
        auto opened = co_await transport::open_tcp("127.0.0.1", port, std::chrono::milliseconds(3000));
        if (!opened) {
            fmt::print(stderr, "engine: {}\n", opened.error().message);
            co_return;
        }
        c.link.emplace(c.params, std::move(*opened), Clock::now());
        // The clock starts when the first connection is up and stops when the last one ends.
        if (running++ == 0) start = Clock::now();
        while (Clock::now() - start < std::chrono::duration<double>(seconds) && c.link) {
            co_await conn::poll_cycle(c, 0, purpose::poll);
            ++transactions;
        }
        if (c.link) c.link->stream->close();
        c.link.reset();
        end = Clock::now();
    };
    std::size_t k = 0;
    for (conn::Conn& c : conns)
        asio::co_spawn(io, poll(c, ports[k++]), [](std::exception_ptr e) { if (e) std::rethrow_exception(e); });
    io.run();
    ::getrusage(RUSAGE_THREAD, &after);
    std::uint64_t reads = 0, errors = 0;
    for (const auto& m : shared->snapshot().connections) {
        reads += m.units.at(0).reads;
        errors += m.units.at(0).errors;
    }
    if (errors > 0 || reads != static_cast<std::uint64_t>(transactions))
        fmt::print(stderr, "engine: {} reads, {} errors\n", reads, errors);
    return {transactions, std::chrono::duration<double>(end - start).count(), mb_bench::cpu_seconds(after) - mb_bench::cpu_seconds(before)};
}

// Both clients against `connections` servers; false when one did not run.
bool compare(const char* argv0, std::size_t connections, double seconds) {
    mb_bench::Servers servers(connections);
    if (!servers.listening()) {
        fmt::print(stderr, "a libmodbus server did not listen\n");
        return false;
    }
    const Run engine = engine_rate(servers.ports(), seconds);
    const Run lib = mb_bench::libmodbus_run(mb_bench::libmodbus_program(argv0), servers.ports(), seconds);
    servers.stop();
    if (engine.seconds <= 0 || lib.seconds <= 0 || engine.transactions == 0 || lib.transactions == 0) {
        fmt::print(stderr, "a client did not run (engine {} in {} s, libmodbus {} in {} s)\n", engine.transactions,
                   engine.seconds, lib.transactions, lib.seconds);
        return false;
    }
    const double engine_tps = double(engine.transactions) / engine.seconds;
    const double lib_tps = double(lib.transactions) / lib.seconds;
    const double engine_cpu_us = engine.cpu_seconds * 1e6 / double(engine.transactions);
    const double lib_cpu_us = lib.cpu_seconds * 1e6 / double(lib.transactions);
    fmt::print("poll cycle, {} connection{}, 100 holding registers per transaction, Modbus TCP on loopback, "
               "libmodbus {} servers\n",
               connections, connections == 1 ? "" : "s", LIBMODBUS_VERSION_STRING);
    fmt::print("  engine poll cycle   {:>9.0f} transactions/s ({} in {:.2f} s), {:.1f} us CPU each\n", engine_tps,
               engine.transactions, engine.seconds, engine_cpu_us);
    fmt::print("  libmodbus client    {:>9.0f} transactions/s ({} in {:.2f} s), {:.1f} us CPU each\n", lib_tps,
               lib.transactions, lib.seconds, lib_cpu_us);
    fmt::print("  ratio engine/libmodbus {:.2f} (CPU per transaction {:.2f})\n", engine_tps / lib_tps,
               engine_cpu_us / lib_cpu_us);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 2.0;
    std::vector<std::size_t> counts;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("--")) continue;  // options of a benchmark runner
        if (i == 1) seconds = std::atof(argv[i]);
        else counts.push_back(std::size_t(std::atol(argv[i])));
    }
    if (counts.empty()) counts = {1, 10, 100};
    for (std::size_t n : counts)
        if (n == 0 || !compare(argv[0], n, seconds)) return 1;
    return 0;
}
